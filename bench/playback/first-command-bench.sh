#!/usr/bin/env bash
# Prints exec -> the page's first command, next to a bare WebKitGTK window's exec -> its first
# script, both seen from outside as the first connection the program makes: the player's
# first now-playing request (through a logging relay in front of the demo station) and the
# bare page's one image request. Runs alternate, RUNS of each; medians and their ratio.
# The bare window (bare-window.c) is built here, into the build folder's bench output.
# Usage: bench/playback/first-command-bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
bench="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$bench/../.." && pwd)"

if [ "${1:-}" != "--inner" ]; then
  build="$(cd "${1:-$root/build}" && pwd)"
  mkdir -p "$build/bench-bin"
  cc -O2 -Wall -Wextra -o "$build/bench-bin/bare-window" "$bench/bare-window.c" \
    $(pkg-config --cflags --libs webkit2gtk-4.1)
  exec "$root/scripts/system-session.sh" "$build/bench-sessions/first-command" -- \
    "$0" --inner "$build" "${2:-5}"
fi
build="$2"; runs="$3"
source "$root/tests/system/player-session.sh"

# The station listens behind a relay: the player talks to 47443 as always, the relay notes
# when the first connection arrives and passes it on.
bash "$root/demo-station/run-demo-station.sh" "$build" --port 47444 >"$VLM_SESSION_DIR/station.log" 2>&1 &
station=$!
trap 'kill $station 2>/dev/null || true' EXIT
for _ in $(seq 1 150); do
  curl -s --cacert "$build/demo-tls/ca.pem" -o /dev/null https://127.0.0.1:47444/api/nowplaying/1 && break
  sleep 0.1
done

# first_connection PORT FORWARD COMMAND...: sets $took to ms from exec of COMMAND to the first
# connection on PORT, then stops COMMAND.
first_connection() {
  local port="$1" forward="$2" log="$VLM_SESSION_DIR/first-connection.txt"
  shift 2
  node "$bench/first-connection.mjs" "$port" $forward >"$log" &
  local relay=$!
  until grep -q ready "$log" 2>/dev/null; do sleep 0.01; done
  # Each launch starts without the program's own stored data; shared caches (shaders) stay warm.
  rm -rf "$XDG_DATA_HOME"/*.player "$XDG_CACHE_HOME"/*.player "$XDG_DATA_HOME/bare-window" \
    "$XDG_CACHE_HOME/bare-window"
  local start
  start=$(date +%s%3N)
  "$@" >"$VLM_SESSION_DIR/program.out" 2>&1 &
  local program=$!
  local deadline=$((SECONDS + 60))
  while [ "$(wc -l <"$log")" -lt 2 ] && [ $SECONDS -lt $deadline ]; do sleep 0.01; done
  local first
  first=$(sed -n 2p "$log")
  kill "$program" "$relay" 2>/dev/null || true
  wait "$program" "$relay" 2>/dev/null || true
  [ -n "$first" ] || fail "no connection within 60 s from: $*"
  took=$((first - start))
  sleep 1
}

player_times=()
bare_times=()
for _ in $(seq 1 "$runs"); do
  first_connection 47443 47444 "$build/bin/radio-velmora-player"
  player_times+=("$took")
  first_connection 47445 "" "$build/bench-bin/bare-window" 47445
  bare_times+=("$took")
done
median() { tr ' ' '\n' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
player=$(echo "${player_times[*]}" | median)
bare=$(echo "${bare_times[*]}" | median)
echo "exec -> the page's first command (first now-playing request): median $player ms (all: ${player_times[*]})"
echo "exec -> a bare WebKitGTK window's first script: median $bare ms (all: ${bare_times[*]})"
awk -v p="$player" -v b="$bare" 'BEGIN { printf "ratio %.2fx (target <= 1.0x)\n", p / b }'
