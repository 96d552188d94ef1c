#!/usr/bin/env bash
# System test: the featured Saturday mix played in the real window is heard at the sound card
# (mix 1 of the demo station sounds at 212 Hz, the live stream at 440 or 660 Hz), the tray reads
# "Stop" while it plays, and muting from the tray's volume menu silences the mix.
# Usage: mix-playback-test.sh BUILD_DIR   (inside scripts/system-session.sh, demo station running)
set -euo pipefail
build="$1"
source "$(dirname "$0")/player-session.sh"

record_tone() { # SECONDS: prints "<loud share> <median frequency>" of the null sink's monitor
  local recording="$VLM_SESSION_DIR/mix-monitor.raw"
  timeout "$1" parec -d vlm_null.monitor --format=s16le --rate=44100 --channels=1 --raw \
    >"$recording" || true
  node "$here/measure-tone.mjs" "$recording"
}

start_player "$build"
wait_for_main_window
wait_for_tray
sleep 2
eval "$(xdotool getwindowgeometry --shell "$window")"

# The SATURDAY MIX section button; from there the keyboard passes the two later section
# buttons and the mode button, and reaches the featured mix's play button, the card's first.
xdotool mousemove $((X + 371)) $((Y + 31)) click 1
sleep 1
xdotool key Tab Tab Tab Tab space

playing=""
for _ in $(seq 1 150); do
  "$here/tray-menu.sh" 2>/dev/null | grep -qx "Stop" && { playing=yes; break; }
  sleep 0.2
done
[ -n "$playing" ] || { import -window root "$VLM_SESSION_DIR/shot.png"; fail "the tray never read Stop after starting the mix"; }
sleep 1

read -r loud frequency < <(record_tone 4)
echo "mix: loud share $loud, median frequency $frequency Hz"
awk -v l="$loud" 'BEGIN { exit !(l >= 0.5) }' || fail "mostly silence while the mix plays ($loud)"
awk -v f="$frequency" 'BEGIN { exit !(f > 200 && f < 224) }' ||
  fail "the sound is not the mix's 212 Hz tone ($frequency Hz)"

"$here/tray-menu.sh" click Mute
sleep 1
read -r loud _ < <(record_tone 2)
echo "muted: loud share $loud"
awk -v l="$loud" 'BEGIN { exit !(l <= 0.1) }' || fail "the mix still sounds after Mute ($loud)"
echo "PASS: the mix plays through the sound card at $frequency Hz and follows the volume"
