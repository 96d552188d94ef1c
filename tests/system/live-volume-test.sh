#!/usr/bin/env bash
# System test: the listener's volume is heard. The live stream plays through the analysis
# graph; the tray's 25 % must lower the level at the sound card by 20*log10(0.25/0.72) =
# -9.2 dB from the starting 72 %, and Mute must leave it silent. Levels are read on the left
# channel: a mono mix would also measure how well the two channels line up.
# Usage: live-volume-test.sh BUILD_DIR   (inside tests/session/system-session.sh, demo station running)
set -euo pipefail
build="$1"
source "$(dirname "$0")/../session/player-session.sh"
source "$here/sound-session.sh"
trap 'echo "FAIL: live-volume-test.sh line $LINENO: $BASH_COMMAND" >&2' ERR

start_driven_player "$build"
wait_for_tray
wait_for_page
start_left_recording
tray_click Play
wait_for_tray_entry Stop 30 || fail "the tray never read Stop after Play"
wait_for_sound 30 >/dev/null || fail "no sound on the sound card within 30 s of the tray reading Stop"

# level NAME: "<median dBFS> <loud share>" of the quarter seconds in three seconds recorded
# after a settling second from now (a short dropout on a loaded machine does not move a median).
level() {
  local mark file="$VLM_SESSION_DIR/$1.raw" db
  mark=$(recording_mark)
  mark=$((mark - mark % 2))
  wait_for_recorded "$mark" 4
  # The recording grows meanwhile: tail may outlive head, and its SIGPIPE is no failure.
  { tail -c +$((mark + bytes_per_second + 1)) "$recording" || true; } |
    head -c $((3 * bytes_per_second)) >"$file"
  node "$here/measure-sound.mjs" "$file" | cut -d' ' -f1-2
}
# playing_level NAME: the level of three seconds in which the stream played throughout. A gap
# in the stream (the station's loop wraps every minute) is another test's business; up to four
# tries.
playing_level() {
  local db loud try
  for try in 1 2 3 4; do
    read -r db loud < <(level "$1-$try") || fail "no level measured for $1"
    awk -v l="$loud" 'BEGIN { exit !(l >= 0.9) }' && break
  done
  echo "$db"
}
# Waits until two whole seconds in a row were loud: the stream has settled after its start.
wait_for_steady_sound() {
  local deadline=$((SECONDS + 30)) loud
  while [ $SECONDS -lt $deadline ]; do
    read -r _ loud _ < <(level_since 0 2) || loud=0
    awk -v l="$loud" 'BEGIN { exit !(l >= 0.95) }' && return 0
    sleep 0.5
  done
  fail "the stream never played two seconds without a gap"
}
# volume PERCENT: the tray's volume entry, once the page's slider shows it.
volume() {
  tray_click "$1"
  page wait-attribute 'input[type=range]' aria-valuetext "$2" ||
    fail "the slider did not follow the tray's $1"
}

page wait-attribute 'input[type=range]' aria-valuetext 72% || fail "the slider does not start at 72 %"
wait_for_steady_sound
start=$(playing_level at-72)
volume 25% 25%
quarter=$(playing_level at-25)
volume Mute 0%
read -r muted _ < <(level muted) || fail "no level measured when muted"
echo "72 %: $start dBFS, 25 %: $quarter dBFS, muted: $muted dBFS"

awk -v l="$start" 'BEGIN { exit !(l > -40) }' || fail "no sound at 72 % ($start dBFS)"
awk -v a="$start" -v b="$quarter" 'BEGIN { d = b - a; exit !(d < -7.7 && d > -10.7) }' ||
  fail "25 % is not 9.2 dB below 72 % ($start -> $quarter dBFS)"
awk -v l="$muted" 'BEGIN { exit !(l < -70) }' ||
  fail "not silent when muted ($muted dBFS)"
echo "PASS: the volume is heard (25 %: $(echo "$quarter - $start" | bc) dB, muted silent)"
