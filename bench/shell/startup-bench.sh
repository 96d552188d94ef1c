#!/usr/bin/env bash
# Prints the median time from exec to the page's first command reaching the host (its first
# menu bar report retitles the tray menu), over several launches, and the resident memory of
# the host and its web processes after 10 s idle.
# Usage: bench/shell/startup-bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-5}"

exec "$root/scripts/system-session.sh" "$build/bench-sessions/startup" -- \
  "$root/tests/system/with-demo-station.sh" "$build" bash -c '
  build="$1"; runs="$2"; menu="$3"
  times=()
  for run in $(seq 1 "$runs"); do
    rm -rf "$XDG_DATA_HOME"/*.player "$XDG_CACHE_HOME"/*.player
    start=$(date +%s%N)
    "$build/bin/radio-velmora-player" >/dev/null 2>&1 & player=$!
    deadline=$(( $(date +%s) + 30 ))
    while [ "$(date +%s)" -lt "$deadline" ]; do
      title=$("$menu" 2>/dev/null | head -n 1 || true)
      case "$title" in "Now Playing: "*) [ "$title" != "Now Playing: Radio Velmora" ] && break ;; esac
      sleep 0.01
    done
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000000 )))
    if [ "$run" = "$runs" ]; then
      sleep 10
      host_kb=$(awk "/VmRSS/ {print \$2}" /proc/$player/status)
      echo "resident memory after 10 s idle:"
      echo "  host                 $((host_kb / 1024)) MB"
      for child in $(pgrep -P $player); do
        name=$(cat /proc/$child/comm)
        kb=$(awk "/VmRSS/ {print \$2}" /proc/$child/status)
        printf "  %-20s %d MB\n" "$name" $((kb / 1024))
      done
    fi
    kill $player; wait $player 2>/dev/null || true
    sleep 1  # let the watcher drop the old item before the next launch
  done
  sorted=($(printf "%s\n" "${times[@]}" | sort -n))
  echo "exec -> first page command: median ${sorted[$((runs / 2))]} ms over $runs runs (all: ${times[*]} ms)"
' _ "$build" "$runs" "$root/tests/system/tray-menu.sh"
