#!/usr/bin/env bash
# Prints the CPU use of the host and its web processes with the window shown and nothing
# playing (idle), then while the live stream plays, with the window shown (waveform drawing)
# and after the close button has hidden it.
# Usage: bench/shell/playing-cpu.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
seconds="${2:-10}"

exec "$root/scripts/system-session.sh" "$build/bench-sessions/playing-cpu" -- \
  "$root/tests/system/with-demo-station.sh" "$build" bash -c '
  build="$1"; seconds="$2"; menu="$3"
  "$build/bin/radio-velmora-player" >/dev/null 2>&1 & player=$!
  trap "kill $player 2>/dev/null || true" EXIT
  window=""
  while [ -z "$window" ]; do
    window=$(xdotool search --onlyvisible --name "^Radio Velmora$" 2>/dev/null | head -n 1 || true)
    sleep 0.2
  done
  ticks() { awk "{print \$14 + \$15}" /proc/$1/stat; }
  measure() {
    local label="$1" pids=($player $(pgrep -P $player)) before=() after=()
    for p in "${pids[@]}"; do before+=($(ticks $p)); done
    sleep "$seconds"
    for p in "${pids[@]}"; do after+=($(ticks $p)); done
    local hz=$(getconf CLK_TCK)
    for i in "${!pids[@]}"; do
      printf "%-8s %-18s %5.1f %% of a core\n" "$label" "$(cat /proc/${pids[$i]}/comm)" \
        "$(echo "(${after[$i]} - ${before[$i]}) * 100 / $hz / $seconds" | bc -l)"
    done
  }
  sleep 3
  measure idle
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 56)) click 1
  until "$menu" 2>/dev/null | grep -qx Stop; do sleep 0.2; done
  sleep 3
  measure shown
  xdotool mousemove $((X + 35)) $((Y + 31)) click 1   # the close button hides the window
  sleep 2
  measure hidden
' _ "$build" "$seconds" "$root/tests/system/tray-menu.sh"
