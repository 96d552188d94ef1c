#!/usr/bin/env bash
# System test: likes made in the real window reach the demo station's likes endpoint through
# the host. First a like is made while the endpoint never answers and the player quits with
# the delivery under way; after a restart the listener's "Retry sync" delivers that like, the
# station records it exactly once and the likes list shows it synced. Then a plain like is
# accepted at once with a new client like id.
# Usage: likes-test.sh BUILD_DIR   (inside tests/session/system-session.sh, with-demo-station.sh)
set -euo pipefail
build="$1"
source "$(dirname "$0")/../session/player-session.sh"
likes_path=/wp-json/vlm-like/v1/likes
# A failure keeps a picture of the screen in the session folder.
fail() {
  import -window root "$VLM_SESSION_DIR/failure.png" 2>/dev/null || true
  echo "FAIL: $* (screen: $VLM_SESSION_DIR/failure.png)" >&2
  exit 1
}

control() { curl -sSf -X "$1" --data-binary "" "$VLM_STATION_CONTROL$2"; }
# Prints one line per recorded like request: method, accepted, trackId, clientLikeId.
recorded_likes() {
  control GET /likes | node -e '
    let text = "";
    process.stdin.on("data", (chunk) => (text += chunk)).on("end", () => {
      for (const like of JSON.parse(text)) {
        const body = JSON.parse(like.body);
        console.log([like.method, like.accepted, body.trackId, body.clientLikeId].join(" "));
      }
    });'
}
wait_for_likes() { # COUNT: until that many requests were recorded
  for _ in $(seq 1 100); do
    [ "$(recorded_likes | wc -l)" -ge "$1" ] && return 0
    sleep 0.2
  done
  fail "expected $1 recorded like requests, got: $(recorded_likes | tr '\n' ';')"
}
# The window with a track on air in its page (the page reported it to the tray).
open_window() {
  start_driven_player "$build"
  wait_for_tray
  wait_for_page
}
press_heart() { page click .favorite-control || fail "cannot press the heart"; }
open_likes() { page click .top-nav-item LIKES || fail "cannot open the likes section"; }
# The likes list's badges, as the listener reads them.
badges() { page texts .likes-sync-badge | tr '\n' ' '; }

control DELETE /likes >/dev/null
control PUT "/routes?path=$likes_path&hang=1" >/dev/null

open_window
press_heart
open_likes
# The like is kept as waiting while the station holds its request.
page wait .likes-sync-badge.pending || fail "the like never showed as pending: $(badges)"
"$here/tray-menu.sh" click Quit
for _ in $(seq 1 100); do kill -0 "$player" 2>/dev/null || break; sleep 0.1; done
kill -0 "$player" 2>/dev/null && fail "the player did not quit"
stop_player
[ "$(recorded_likes | wc -l)" = 0 ] || fail "a like was recorded while the endpoint hung"

control POST /reset >/dev/null
open_window
open_likes
# Whether that delivery arrived is unknown after a restart: the like reads as kept here only.
page wait .likes-sync-badge.local || fail "the like kept before quitting is not waiting: $(badges)"
page click .likes-sync-all || fail "no Retry sync for the waiting like"
wait_for_likes 1
page wait .likes-sync-badge.synced || fail "the delivered like never showed as synced: $(badges)"
page wait-gone .likes-sync-all || fail "Retry sync still offered after the delivery"
read -r method accepted first_track first_id < <(recorded_likes | head -n 1)
[ "$method $accepted" = "POST true" ] || fail "the retried like was '$method $accepted'"
echo "the like made before quitting arrived: $first_track ($first_id)"

press_heart
wait_for_likes 2
read -r method accepted track id < <(recorded_likes | tail -n 1)
if [ "$method" = DELETE ]; then
  # The track on air was still the one liked before: that press removed it; like it again.
  press_heart
  wait_for_likes 3
  read -r method accepted track id < <(recorded_likes | tail -n 1)
fi
[ "$method $accepted" = "POST true" ] || fail "the new like was '$method $accepted'"
[ "$id" != "$first_id" ] || fail "the new like reused the client like id $id"
# By now a second delivery of the retried like would have been recorded too.
deliveries=$(recorded_likes | awk -v id="$first_id" '$1 == "POST" && $4 == id' | wc -l)
[ "$deliveries" = 1 ] || fail "the retried like was delivered $deliveries times: $(recorded_likes | tr '\n' ';')"
page wait-gone .likes-sync-badge.pending || fail "a like still waits after both deliveries: $(badges)"
echo "PASS: likes reach the station through the host, once each ($track)"
