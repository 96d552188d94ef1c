#!/usr/bin/env bash
# System test: the page's web process is killed (SIGKILL) while the live stream plays at 25 %
# and a like is on its way to the website. The host loads the page again: the tray stops
# claiming sound at once, then playback comes back at the listener's volume, and the like is
# still kept and goes out once on "Retry sync". Killed again and again, the page is loaded
# again at most three times a minute; then the window keeps a plain error and the player
# still quits cleanly from the tray.
# Usage: web-process-test.sh BUILD_DIR   (inside tests/session/system-session.sh, with-demo-station.sh)
set -euo pipefail
build="$1"
source "$(dirname "$0")/../session/player-session.sh"
source "$here/sound-session.sh"
likes_path=/wp-json/vlm-like/v1/likes
fail() {
  import -window root "$VLM_SESSION_DIR/failure.png" 2>/dev/null || true
  echo "FAIL: $* (screen: $VLM_SESSION_DIR/failure.png, player: $VLM_SESSION_DIR/player.out)" >&2
  exit 1
}
control() { curl -sSf -X "$1" --data-binary "" "$VLM_STATION_CONTROL$2"; }
recorded_likes() { control GET /likes | node -e '
  let text = "";
  process.stdin.on("data", (c) => (text += c)).on("end", () => {
    for (const like of JSON.parse(text)) {
      console.log([like.method, like.accepted, JSON.parse(like.body).clientLikeId].join(" "));
    }
  });'; }
# Waits until the stored likes are COUNT and prints them.
wait_for_stored_likes() {
  local deadline=$((SECONDS + 20)) stored
  while [ $SECONDS -lt $deadline ]; do
    stored=$("$here/stored-likes.sh")
    [ "$(grep -c . <<<"$stored")" = "$1" ] && { echo "$stored"; return 0; }
    sleep 0.2
  done
  fail "expected $1 stored likes, got: ${stored:-none}"
}
# Waits until the player has a web process other than $1 and prints its id.
wait_for_web_process() {
  local deadline=$((SECONDS + 30)) pid
  while [ $SECONDS -lt $deadline ]; do
    pid=$(web_process_pid "$player")
    [ -n "$pid" ] && [ "$pid" != "${1:-}" ] && { echo "$pid"; return 0; }
    sleep 0.1
  done
  return 1
}

control DELETE /likes >/dev/null
control PUT "/routes?path=$likes_path&hang=1" >/dev/null
start_playing "$build" driven
tray_click 25%
page wait-attribute 'input[type=range]' aria-valuetext 25% || fail "the slider did not follow the tray's 25 %"
page click .favorite-control || fail "cannot press the heart" # a like the station holds unanswered
page wait .favorite-control.active || fail "the heart did not take the like"
read -r status like_id _ < <(wait_for_stored_likes 1)

web=$(web_process_pid "$player")
[ -n "$web" ] || fail "no web process under the player"
kill -KILL "$web"
wait_for_tray_entry Play 10 || fail "the tray still read Stop 10 s after the web process died"
reloaded=$(wait_for_web_process "$web") || fail "no new web process within 30 s"
grep -q "web process crashed or was killed; loading the page again" "$VLM_SESSION_DIR/player.out" ||
  fail "the player did not say that it reloads the page"
took=$(wait_for_sound 60) || fail "no sound within 60 s of the reload"
wait_for_tray_entry Stop 10 || fail "sound plays but the tray does not read Stop"
"$here/tray-menu.sh" checked | grep -qx 25% || fail "the volume did not come back to 25 %"
page wait-attribute 'input[type=range]' aria-valuetext 25% || fail "the reloaded page's slider is not at 25 %"
echo "killed web process $web: page reloaded ($reloaded), sound back ${took} s later at 25 %"

read -r status kept_id _ < <(wait_for_stored_likes 1)
[ "$kept_id" = "$like_id" ] || fail "the like changed its client like id: $like_id -> $kept_id"
control POST /reset >/dev/null # the held delivery ends unanswered
[ -z "$(recorded_likes)" ] || fail "a like was recorded while the endpoint hung: $(recorded_likes)"
page click .top-nav-item LIKES || fail "cannot open the likes section"
page click .likes-sync-all || fail "no Retry sync for the like kept over the reload"
for _ in $(seq 1 50); do [ -n "$(recorded_likes)" ] && break; sleep 0.2; done
page wait .likes-sync-badge.synced || fail "the delivered like never showed as synced"
page wait-gone .likes-sync-all || fail "Retry sync still offered after the delivery"
[ "$(recorded_likes)" = "POST true $like_id" ] ||
  fail "the like kept over the reload was recorded as: $(recorded_likes | tr '\n' ';')"
echo "the like made before the kill ($status after the reload) was delivered once on retry"

# A page that keeps dying: three reloads a minute, then the plain error.
given_up=""
for _ in 1 2 3 4; do
  web=$(wait_for_web_process "$web") || fail "no web process to kill"
  # Not before the page runs: WebKit ends the whole player when a web process dies before it
  # has told the player its process id ("readPIDFromPeer: Unexpected short read").
  page --within 30 wait .primary-control || fail "the reloaded page never showed its controls"
  kill -KILL "$web"
  # Either the page is loaded again or the player says it gave up.
  deadline=$((SECONDS + 30))
  while [ $SECONDS -lt $deadline ]; do
    grep -q "not reloading" "$VLM_SESSION_DIR/player.out" && { given_up=yes; break 2; }
    next=$(web_process_pid "$player")
    [ -n "$next" ] && [ "$next" != "$web" ] && break
    sleep 0.1
  done
done
[ -n "$given_up" ] || fail "the page was loaded again after every kill"
sleep 3 # a web process started again would show by now
[ -z "$(web_process_pid "$player")" ] || fail "a web process runs again after the player gave up"
kill -0 "$player" 2>/dev/null || fail "the player ended after giving up on the page"
import -window root "$VLM_SESSION_DIR/given-up.png" 2>/dev/null || true
"$here/tray-menu.sh" | grep -qx Play || fail "the tray claims sound with no page"
tray_click Quit
for _ in $(seq 1 100); do kill -0 "$player" 2>/dev/null || break; sleep 0.1; done
kill -0 "$player" 2>/dev/null && fail "the player did not quit from the tray"
status=0
wait "$player" || status=$?
[ "$status" = 0 ] || fail "the player quit with status $status"
echo "PASS: the page comes back from a dead web process; a page that keeps dying is given up"
