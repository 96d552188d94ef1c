#!/usr/bin/env bash
# Prints the player's proportional memory (PSS, whole process tree) while playing after 10
# and after CYCLES start/stop cycles from the tray, and the growth between them. Each cycle is
# a full start attempt and teardown (new media element, loader and audio graph), the same work
# as a reconnect. 1000 cycles take about half an hour.
# Usage: bench/playback/reconnect-memory.sh [BUILD_DIR] [CYCLES]
set -euo pipefail
bench="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$bench/../.." && pwd)"

if [ "${1:-}" != "--inner" ]; then
  build="$(cd "${1:-$root/build}" && pwd)"
  source "$root/bench/lib/session.sh"
  bench_session "$build" reconnect-memory "$0" --inner "$build" "${2:-1000}"
fi
build="$2"; cycles="$3"
source "$root/tests/session/player-session.sh"
source "$root/tests/session/sound-session.sh"
source "$bench/process-tree.sh"

start_player "$build"
wait_for_main_window
wait_for_tray
sleep 5

# The page's web process can die under WebKit (a crash of its own); the player loads the page
# again and says so on standard error. Such a cycle is counted and the run goes on once the
# page is back; the PSS after it no longer compares with the one before.
reloads() { grep -c "the page's web process crashed or was killed" "$VLM_SESSION_DIR/player.out" || true; }
survived_reload() {
  [ "$(reloads)" -gt "$seen_reloads" ] || return 1
  seen_reloads=$(reloads)
  echo "  the web process died (reload $seen_reloads); going on once the page is back"
  wait_for_page
  wait_for_tray_entry Play 30 || tray_click Stop
  wait_for_tray_entry Play 30
}
seen_reloads=0

# One cycle: Play until the tray reads Stop (the page saw `playing`), then Stop.
cycle() {
  tray_click Play
  if ! wait_for_tray_entry Stop 30; then
    survived_reload && return
    fail "the tray never read Stop after Play"
  fi
  tray_click Stop
  if ! wait_for_tray_entry Play 30; then
    survived_reload && return
    fail "the tray never read Play after Stop"
  fi
}

# Playing, settled: the PSS of the tree.
pss_playing() {
  tray_click Play
  wait_for_tray_entry Stop 30 || fail "the tray never read Stop after Play"
  sleep 10
  tree_pss_mb "$player"
  tray_click Stop
  wait_for_tray_entry Play 30 || fail "the tray never read Play after Stop"
}

started=$SECONDS
for _ in $(seq 1 10); do cycle; done
at_ten=$(pss_playing)
echo "after 10 cycles: PSS playing $at_ten MB"
for n in $(seq 11 "$cycles"); do
  cycle
  [ $((n % 100)) = 0 ] && echo "  $n cycles, $((SECONDS - started)) s"
done
at_end=$(pss_playing)
echo "after $cycles cycles: PSS playing $at_end MB"
echo "web process deaths during the run: $(reloads)"
awk -v a="$at_ten" -v b="$at_end" -v n="$cycles" \
  'BEGIN { printf "growth from 10 to %d cycles: %+.1f %% (target < 2 %%)\n", n, (b - a) * 100 / a }'
