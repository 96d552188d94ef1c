#!/usr/bin/env bash
# System test: the listener's volume is heard. The live stream plays through the analysis
# graph; the tray's 25 % must lower the level at the sound card by 20*log10(0.25/0.72) =
# -9.2 dB from the starting 72 %, and Mute must leave it silent.
# Usage: live-volume-test.sh BUILD_DIR   (inside scripts/system-session.sh, demo station running)
set -euo pipefail
build="$1"
source "$(dirname "$0")/player-session.sh"

start_player "$build"
wait_for_main_window
wait_for_tray
sleep 2
"$here/tray-menu.sh" click Play
playing=""
for _ in $(seq 1 150); do
  "$here/tray-menu.sh" 2>/dev/null | grep -qx "Stop" && { playing=yes; break; }
  sleep 0.2
done
[ -n "$playing" ] || fail "the tray never read Stop after Play"
sleep 2

# level NAME: records three seconds of the sound card and prints their level in dBFS.
level() {
  local recording="$VLM_SESSION_DIR/$1.raw"
  timeout 3 parec -d vlm_null.monitor --format=s16le --rate=44100 --channels=1 --raw \
    >"$recording" || true
  node "$here/measure-level.mjs" "$recording"
}

start=$(level at-72)
"$here/tray-menu.sh" click 25%
sleep 1
quarter=$(level at-25)
"$here/tray-menu.sh" click Mute
sleep 1
muted=$(level muted)
echo "72 %: $start dBFS, 25 %: $quarter dBFS, muted: $muted dBFS"

[ "$start" != "-inf" ] && awk -v l="$start" 'BEGIN { exit !(l > -40) }' ||
  fail "no sound at 72 % ($start dBFS)"
awk -v a="$start" -v b="$quarter" 'BEGIN { d = b - a; exit !(d < -7.7 && d > -10.7) }' ||
  fail "25 % is not 9.2 dB below 72 % ($start -> $quarter dBFS)"
[ "$muted" = "-inf" ] || awk -v l="$muted" 'BEGIN { exit !(l < -70) }' ||
  fail "not silent when muted ($muted dBFS)"
echo "PASS: the volume is heard (25 %: $(echo "$quarter - $start" | bc) dB, muted silent)"
