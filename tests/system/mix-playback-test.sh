#!/usr/bin/env bash
# System test: the featured Saturday mix played in the real window is heard at the sound card
# (mix 1 of the demo station sounds at 212 Hz, the live stream at 440 or 660 Hz), the tray reads
# "Stop" while it plays, and muting from the tray's volume menu silences the mix.
# Usage: mix-playback-test.sh BUILD_DIR   (inside tests/session/system-session.sh, demo station running)
set -euo pipefail
build="$1"
source "$(dirname "$0")/../session/player-session.sh"

source "$here/sound-session.sh"
# tone SECONDS: "<dBFS> <loud share> <median frequency>" of that long a recording from now.
tone() {
  local mark
  mark=$(recording_mark)
  wait_for_recorded "$mark" "$1"
  level_since "$mark"
}

start_driven_player "$build"
wait_for_tray
wait_for_page
start_recording left
page click .top-nav-item "SATURDAY MIX" || fail "cannot open the Saturday mix section"
page --within 30 click .mix-play-button || fail "no play button on the featured mix"
page --within 30 wait .mix-play-button.active || fail "the featured mix never showed as playing"
wait_for_tray_entry Stop 30 || fail "the tray never read Stop after starting the mix"
wait_for_sound 30 >/dev/null || fail "no sound on the sound card within 30 s of the mix starting"

read -r _ loud frequency < <(tone 4)
echo "mix: loud share $loud, median frequency $frequency Hz"
awk -v l="$loud" 'BEGIN { exit !(l >= 0.5) }' || fail "mostly silence while the mix plays ($loud)"
awk -v f="$frequency" 'BEGIN { exit !(f > 200 && f < 224) }' ||
  fail "the sound is not the mix's 212 Hz tone ($frequency Hz)"

tray_click Mute
page wait-attribute 'input[type=range]' aria-valuetext 0% || fail "the slider did not follow Mute"
wait_for_silence 10 >/dev/null || fail "the mix still sounds 10 s after Mute"
read -r _ loud _ < <(tone 2)
echo "muted: loud share $loud"
awk -v l="$loud" 'BEGIN { exit !(l <= 0.1) }' || fail "the mix sounds again after Mute ($loud)"
echo "PASS: the mix plays through the sound card at $frequency Hz and follows the volume"
