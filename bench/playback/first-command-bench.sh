#!/usr/bin/env bash
# Prints exec -> the page's first command, next to a bare WebKitGTK window's exec -> its first
# script, both seen from outside as the first connection the program makes: the player's
# first now-playing request (through a logging relay in front of the demo station) and the
# bare page's one image request. Runs alternate, RUNS of each, every launch without the
# program's stored data; the first launch of each (it also fills the session's shared caches)
# on its own, then the medians and their ratio, and the memory of the player's processes
# after its last launch has idled for 10 s.
# The bare window (bare-window.c) is built here, into the build folder's bench output.
# Usage: bench/playback/first-command-bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
bench="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$bench/../.." && pwd)"
source "$root/bench/lib/session.sh"

if [ "${1:-}" != "--inner" ]; then
  build="$(cd "${1:-$root/build}" && pwd)"
  mkdir -p "$build/bench-bin"
  cc -O2 -Wall -Wextra -o "$build/bench-bin/bare-window" "$bench/bare-window.c" \
    $(pkg-config --cflags --libs webkit2gtk-4.1)
  bench_session_alone "$build" first-command "$0" --inner "$build" "${2:-5}"
fi
build="$2"; runs="$3"
source "$root/tests/session/player-session.sh"
source "$bench/process-tree.sh"

# The station listens behind a relay: the player talks to 47443 as always, the relay notes
# when the first connection arrives and passes it on.
start_station "$build" "$VLM_SESSION_DIR/station.ports" "$VLM_SESSION_DIR/station.log" --port 47444
trap 'kill $station_pid 2>/dev/null || true' EXIT

# first_connection PORT FORWARD COMMAND...: sets $took to ms from exec of COMMAND to the first
# connection on PORT; COMMAND and the relay go on running (stop_program ends them).
first_connection() {
  local port="$1" forward="$2" log="$VLM_SESSION_DIR/first-connection.txt"
  shift 2
  node "$bench/first-connection.mjs" "$port" $forward >"$log" &
  relay=$!
  until grep -q ready "$log" 2>/dev/null; do sleep 0.01; done
  # Each launch starts without the program's own stored data; shared caches (shaders) stay warm.
  rm -rf "$XDG_DATA_HOME"/*.player "$XDG_CACHE_HOME"/*.player "$XDG_DATA_HOME/bare-window" \
    "$XDG_CACHE_HOME/bare-window"
  local start
  start=$(date +%s%3N)
  "$@" >"$VLM_SESSION_DIR/program.out" 2>&1 &
  program=$!
  local deadline=$((SECONDS + 60))
  while [ "$(wc -l <"$log")" -lt 2 ] && [ $SECONDS -lt $deadline ]; do sleep 0.01; done
  local first
  first=$(sed -n 2p "$log")
  [ -n "$first" ] || { stop_program; fail "no connection within 60 s from: $*"; }
  took=$((first - start))
}
stop_program() {
  kill "$program" "$relay" 2>/dev/null || true
  wait "$program" "$relay" 2>/dev/null || true
  sleep 1
}

# Resident and proportional memory of each process of the tree, then the tree's PSS.
idle_memory() {
  local pid
  for pid in $(tree_pids "$1"); do
    awk -v name="$(cat "/proc/$pid/comm" 2>/dev/null)" '
      /^Rss:/ { rss = $2 } /^Pss:/ { pss = $2 }
      END { printf "  %-18s RSS %4.0f MB  PSS %4.0f MB\n", name, rss / 1024, pss / 1024 }
    ' "/proc/$pid/smaps_rollup" 2>/dev/null || true
  done
  echo "  whole tree         PSS $(tree_pss_mb "$1") MB"
}

player_times=()
bare_times=()
for run in $(seq 1 "$runs"); do
  first_connection 47443 47444 "$build/bin/radio-velmora-player"
  player_times+=("$took")
  if [ "$run" = "$runs" ]; then
    sleep 10
    echo "memory of the player's processes after its last launch idled for 10 s:"
    idle_memory "$program"
  fi
  stop_program
  first_connection 47445 "" "$build/bench-bin/bare-window" 47445
  bare_times+=("$took")
  stop_program
done
median() { tr ' ' '\n' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v p="$1" -v b="$2" 'BEGIN { printf "%.2fx", p / b }'; }
player=$(echo "${player_times[*]}" | median)
bare=$(echo "${bare_times[*]}" | median)
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "FIRST launch: exec -> the page's first command ${player_times[0]} ms, a bare window's first script ${bare_times[0]} ms: $(ratio "${player_times[0]}" "${bare_times[0]}")"
echo "exec -> the page's first command (first now-playing request): median $player ms (all: ${player_times[*]})"
echo "exec -> a bare WebKitGTK window's first script: median $bare ms (all: ${bare_times[*]})"
echo "ratio $(ratio "$player" "$bare") (target <= 1.0x)"
