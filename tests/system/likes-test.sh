#!/usr/bin/env bash
# System test: likes made in the real window reach the demo station's likes endpoint through
# the host. First a like is sent while the endpoint never answers and the player quits with
# the delivery under way; after a restart the listener's "Retry sync" delivers that like, and
# the station records it exactly once. Then a plain like is accepted at once.
# Usage: likes-test.sh BUILD_DIR   (inside scripts/system-session.sh, with-demo-station.sh)
set -euo pipefail
build="$1"
source "$(dirname "$0")/player-session.sh"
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
open_window() {
  start_player "$build"
  wait_for_main_window
  wait_for_tray
  sleep 2
  eval "$(xdotool getwindowgeometry --shell "$window")"
}
click_at() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; }
# The heart sits at the right end of the control bar; LIKES is the last section button.
press_heart() { click_at $((WIDTH - 62)) $((HEIGHT - 56)); }
open_likes() { click_at $((WIDTH - 154)) 31; sleep 1; }
# "Retry sync" stands under the likes card's heading while a like waits.
press_retry_all() { click_at 150 212; }

# A fresh profile: no likes kept from an earlier run of this session.
rm -rf "${XDG_DATA_HOME:?}"/* "${XDG_CACHE_HOME:?}"/*
control DELETE /likes >/dev/null
control PUT "/routes?path=$likes_path&hang=1" >/dev/null

open_window
press_heart
sleep 3 # the like is stored as being delivered while the station holds its request
"$here/tray-menu.sh" click Quit
for _ in $(seq 1 100); do kill -0 "$player" 2>/dev/null || break; sleep 0.1; done
kill -0 "$player" 2>/dev/null && fail "the player did not quit"
[ "$(recorded_likes | wc -l)" = 0 ] || fail "a like was recorded while the endpoint hung"

control POST /reset >/dev/null
open_window
open_likes
press_retry_all
wait_for_likes 1
sleep 3 # a second delivery of the same like would show by now
mapfile -t likes < <(recorded_likes)
[ "${#likes[@]}" = 1 ] || fail "the like was recorded ${#likes[@]} times: ${likes[*]}"
read -r method accepted first_track first_id <<<"${likes[0]}"
[ "$method $accepted" = "POST true" ] || fail "the retried like was '${likes[0]}'"
echo "the like made before quitting arrived once: $first_track ($first_id)"

control DELETE /likes >/dev/null
press_heart
wait_for_likes 1
read -r method accepted track id < <(recorded_likes)
if [ "$method" = DELETE ]; then
  # The track on air was still the one liked before: that press removed it; like it again.
  press_heart
  wait_for_likes 2
  read -r method accepted track id < <(recorded_likes | tail -n 1)
fi
[ "$method $accepted" = "POST true" ] || fail "the new like was '$method $accepted'"
[ "$id" != "$first_id" ] || fail "the new like reused the client like id $id"
echo "PASS: likes reach the station through the host, once each ($track)"
