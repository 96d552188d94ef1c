#!/usr/bin/env bash
# Long system test: the live stream plays for SECONDS (default 600) while a parallel CPU and
# disk load runs, and every one-second window at the null sink is loud except during a
# recovery; no silent stretch may last longer than MAX_GAP seconds (default 8: the engine's
# first reconnect delay of 1.6 s plus the time to notice the silence and to start again).
# The load is a compiler and a disk writer in loops, or VLM_LOAD_COMMAND when set.
# Usage: continuity-test.sh BUILD_DIR [SECONDS] [MAX_GAP]  (inside tests/session/system-session.sh,
# demo station running; tests/system/run-continuity.sh sets that up)
set -euo pipefail
build="$1"
seconds="${2:-600}"
max_gap="${3:-8}"
source "$(dirname "$0")/../session/player-session.sh"
source "$here/sound-session.sh"
root="$(cd "$here/../.." && pwd)"

start_playing "$build"

load_log="$VLM_SESSION_DIR/load.log"
if [ -n "${VLM_LOAD_COMMAND:-}" ]; then
  bash -c "$VLM_LOAD_COMMAND" >"$load_log" 2>&1 &
else
  bash -c '
    root="$1"; scratch="$2"
    (while true; do
       c++ -O2 -std=c++20 -I"$root/demo-station/src" -I"$root/host" -c "$root/demo-station/src/stream_routes.cpp" \
         -o "$scratch/load.o" || sleep 1
     done) &
    compiler=$!
    (while true; do
       dd if=/dev/zero of="$scratch/load.bin" bs=1M count=256 conv=fsync status=none
       rm -f "$scratch/load.bin"
     done) &
    writer=$!
    stop() {
      local busy
      busy=$(pgrep -d " " -P $compiler,$writer)
      kill $compiler $writer $busy
    } 2>/dev/null
    trap "stop; exit 0" TERM INT
    wait' _ "$root" "$VLM_SESSION_DIR" >"$load_log" 2>&1 &
fi
load=$!
on_exit "kill $load 2>/dev/null || true"

mark=$(recording_mark)
tray_log="$VLM_SESSION_DIR/tray.log"
: >"$tray_log"
started=$SECONDS
while [ $((SECONDS - started)) -lt "$seconds" ]; do
  echo "$((SECONDS - started)) $("$here/tray-menu.sh" 2>/dev/null | grep -xE 'Play|Stop' || echo '?')" >>"$tray_log"
  sleep 1
done
kill "$load" 2>/dev/null || true

window="$VLM_SESSION_DIR/continuity.raw"
# head stops reading before tail has written everything: that broken pipe is expected.
{ tail -c +$((mark + 1)) "$recording" || true; } | head -c $((seconds * bytes_per_second)) >"$window"
node "$here/measure-sound.mjs" --seconds "$window" >"$VLM_SESSION_DIR/seconds.txt"
# Quiet seconds in a row form one gap; print each gap and the longest.
read -r total quiet longest gaps < <(awk -v limit="$max_gap" '
  { total++ }
  $2 <= -40 { quiet++; run++; if (run == 1) start = $1; next }
  run > 0 { list = list sprintf("%d-%ds ", start, start + run - 1); if (run > longest) longest = run; run = 0 }
  END {
    if (run > 0) { list = list sprintf("%d-%ds ", start, start + run - 1); if (run > longest) longest = run }
    printf "%d %d %d %s\n", total, quiet + 0, longest + 0, (list == "" ? "none" : list)
  }' "$VLM_SESSION_DIR/seconds.txt")
stop_share=$(awk '$2 == "Stop" { s++ } END { printf "%.2f", s / NR }' "$tray_log")
echo "played $total s under load: $quiet quiet seconds, longest gap $longest s (gaps: $gaps); tray read Stop $stop_share of the time"
[ "$total" -ge $((seconds - 2)) ] || fail "recorded only $total of $seconds s"
[ "$longest" -le "$max_gap" ] || fail "a silent stretch of $longest s (limit $max_gap s)"
echo "PASS: $seconds s under load with no silent stretch over $max_gap s"
