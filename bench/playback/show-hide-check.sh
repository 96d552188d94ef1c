#!/usr/bin/env bash
# Plays the live stream with the window shown, then hides and shows the window every second
# (the tray's "Menu Bar Only Mode" on and off) four times, and prints the level of every second
# recorded at the sink ("<second> <dBFS> <frequency>"), with the byte where the flapping began,
# and the page's warnings. Sound that goes on at one level is what a listener should hear.
# Usage: bench/playback/show-hide-check.sh [BUILD_DIR]   (takes the demo station's port: run it
# under flock /work/wt/station.lock)
set -euo pipefail
bench="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$bench/../.." && pwd)"
if [ "${1:-}" != "--inner" ]; then
  build="$(cd "${1:-$root/build}" && pwd)"
  exec "$root/scripts/system-session.sh" "$build/bench-sessions/show-hide" -- \
    "$root/tests/system/with-demo-station.sh" "$build" "$0" --inner "$build"
fi
build="$2"
export VLM_PAGE_CONSOLE=1
source "$root/tests/system/player-session.sh"
source "$here/sound-session.sh"
start_player "$build"
wait_for_main_window
wait_for_tray
wait_for_page
start_recording
tray_click Play
wait_for_tray_entry Stop 60 || fail "the tray never read Stop"
wait_for_sound 30 >/dev/null || fail "no sound"
sleep 3
echo "shown and hidden every second from byte $(recording_mark) ($((bytes_per_second)) a second)"
for _ in 1 2 3 4; do
  tray_click "Menu Bar Only Mode"; sleep 1
  tray_click "Menu Bar Only Mode"; sleep 1
done
sleep 4
node "$here/measure-sound.mjs" --seconds "$recording" | tr '\n' ' '; echo
grep "CONSOLE WARN" "$VLM_SESSION_DIR/player.out" || true
