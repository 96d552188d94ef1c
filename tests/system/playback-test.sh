#!/usr/bin/env bash
# System test: pressing play in the real window makes sound come out, with the page's web
# process inside its sandbox. The null sink's monitor is recorded and the station's live HLS tone (440 Hz; the MP3 fallback is 660 Hz) is found
# in it; then the tray menu reads "Stop" since the page reports that it is playing.
# Usage: playback-test.sh BUILD_DIR   (inside scripts/system-session.sh, demo station running)
set -euo pipefail
build="$1"
source "$(dirname "$0")/player-session.sh"

start_player "$build"
wait_for_main_window
wait_for_tray
expect_web_sandbox "$build" "$player"
sleep 2

# The play button sits in the middle of the control bar.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 56)) click 1

playing=""
for _ in $(seq 1 150); do
  "$here/tray-menu.sh" 2>/dev/null | grep -qx "Stop" && { playing=yes; break; }
  sleep 0.2
done
[ -n "$playing" ] || fail "the tray never read Stop after pressing play"

sleep 2
recording="$VLM_SESSION_DIR/monitor.raw"
timeout 4 parec -d vlm_null.monitor --format=s16le --rate=44100 --channels=1 --raw >"$recording" || true
read -r loud frequency < <(node "$here/measure-tone.mjs" "$recording")
echo "loud share $loud, median frequency $frequency Hz"
awk -v l="$loud" 'BEGIN { exit !(l >= 0.5) }' || fail "mostly silence on the sound card (loud share $loud)"
awk -v f="$frequency" 'BEGIN { exit !((f > 425 && f < 455) || (f > 640 && f < 680)) }' ||
  fail "the sound is not the station's tone ($frequency Hz)"
echo "PASS: the station plays through the sound card ($frequency Hz, loud share $loud)"
