#!/usr/bin/env bash
# Plays the demo station's live stream with the window shown for MINUTES and prints the PSS of
# the player's whole process tree once a minute (the web process's own share beside it), its
# private and dirty private memory, and how many web processes of other programs ran; then how
# much each grew after minute 10 (from the first minute in a run of 10 minutes or less). Other
# WebKit programs share its libraries and lower its PSS and private memory by tens of MB while
# they run; the dirty private memory does not move with them.
# The station listens on a free port of its own, so a soak can run beside the tests; the
# player is then the host's test build, which follows it there.
# Usage: bench/playback/memory-soak.sh [BUILD_DIR] [MINUTES] [PLAYER_COMMAND]
# PLAYER_COMMAND (words split on spaces) defaults to the test build
# (BUILD_DIR/test-bin/radio-velmora-player-under-test).
set -euo pipefail
bench="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$bench/../.." && pwd)"

if [ "${1:-}" != "--inner" ]; then
  build="$(cd "${1:-$root/build}" && pwd)"
  exec "$root/tests/session/system-session.sh" "$build/bench-sessions/memory-soak" -- \
    "$root/tests/session/with-demo-station.sh" "$build" --free-port "$0" --inner "$build" \
    "${2:-120}" "${3:-$build/test-bin/radio-velmora-player-under-test}"
fi
build="$2"; minutes="$3"; command="$4"
source "$root/tests/session/player-session.sh"
source "$bench/process-tree.sh"
menu="$root/tests/session/tray-menu.sh"

# shellcheck disable=SC2086
$command >"$VLM_SESSION_DIR/player.out" 2>&1 &
player=$!
trap 'kill $player 2>/dev/null || true; wait $player 2>/dev/null || true' EXIT
wait_for_main_window
wait_for_tray
wait_for_page
"$menu" click Play >/dev/null || fail "no Play entry in the tray menu"
for _ in $(seq 1 150); do "$menu" 2>/dev/null | grep -qx Stop && break; sleep 0.2; done
"$menu" 2>/dev/null | grep -qx Stop || fail "the tray never read Stop"

web_pss() {
  local web
  web=$(web_process_pid "$player")
  [ -n "$web" ] && awk '/^Pss:/ { printf "%.0f", $2 / 1024 }' "/proc/$web/smaps_rollup" 2>/dev/null || echo -
}

echo "memory soak, $minutes min playing, window shown; load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "minute  PSS tree  (web process)  private  dirty  playing  load  other web processes"
series=()
private=()
dirty=()
started=$SECONDS
for minute in $(seq 1 "$minutes"); do
  sleep $((started + minute * 60 - SECONDS))
  kill -0 "$player" 2>/dev/null || fail "the player ended at minute $minute"
  pss=$(tree_pss_mb "$player")
  series+=("$pss")
  private+=("$(tree_uss_mb "$player")")
  dirty+=("$(tree_dirty_mb "$player")")
  playing=yes
  "$menu" 2>/dev/null | grep -qx Stop || playing=no
  printf "%6d  %5s MB  (%5s MB)  %5s MB  %3s MB  %-7s  %-5s %s\n" "$minute" "$pss" "$(web_pss)" \
    "${private[-1]}" "${dirty[-1]}" "$playing" "$(cut -d' ' -f1 /proc/loadavg)" \
    "$(foreign_web_processes "$player")"
done

deaths=$(grep -c "web process" "$VLM_SESSION_DIR/player.out" || true)
from=10
[ "$minutes" -gt 10 ] || from=1
# growth FIRST LAST: the change from FIRST to LAST in percent, with both figures.
growth() {
  awk -v a="$1" -v b="$2" \
    'BEGIN { if (a > 0) printf "%+.1f %% (%d -> %d MB)", (b - a) * 100 / a, a, b; else print "-" }'
}
echo
echo "series (MB): ${series[*]}"
echo "growth from minute $from to minute $minutes: $(growth "${series[$((from - 1))]}" "${series[$((minutes - 1))]}")"
echo "private memory (MB): ${private[*]}"
echo "private memory from minute $from to minute $minutes: $(growth "${private[$((from - 1))]}" "${private[$((minutes - 1))]}")"
echo "dirty private memory (MB): ${dirty[*]}"
echo "dirty private memory from minute $from to minute $minutes: $(growth "${dirty[$((from - 1))]}" "${dirty[$((minutes - 1))]}")"
echo "web process deaths during the run: $deaths"
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
