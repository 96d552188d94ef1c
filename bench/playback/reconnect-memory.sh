#!/usr/bin/env bash
# Prints the player's proportional memory (PSS, whole process tree) while playing after 10
# and after CYCLES start/stop cycles from the tray, and the growth between them. Each cycle is
# a full start attempt and teardown (new media element, loader and audio graph), the same work
# as a reconnect, with a point of the curve every 100 cycles. 1000 cycles take about 20 minutes
# on a quiet machine.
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

# Playing, settled: the PSS of the tree and its dirty private memory, in MB, on one line. Dirty
# private memory is what the player itself holds; PSS also moves with what else runs.
pss_playing() {
  tray_click Play
  wait_for_tray_entry Stop 30 || fail "the tray never read Stop after Play"
  sleep 10
  echo "$(tree_pss_mb "$player") $(tree_dirty_mb "$player")"
  tray_click Stop
  wait_for_tray_entry Play 30 || fail "the tray never read Play after Stop"
}

started=$SECONDS
for _ in $(seq 1 10); do cycle; done
out=$(pss_playing); read -r at_ten dirty_ten <<<"$out"
echo "after 10 cycles: PSS playing $at_ten MB (dirty private $dirty_ten MB)"
# Every 100 cycles a point of the curve: growth that levels off is bounded, growth that
# keeps its slope is a leak.
for n in $(seq 11 "$cycles"); do
  cycle
  if [ $((n % 100)) = 0 ] && [ "$n" -lt "$cycles" ]; then
    out=$(pss_playing); read -r pss dirty <<<"$out"
    echo "  $n cycles, $((SECONDS - started)) s: PSS playing $pss MB (dirty private $dirty MB)"
  fi
done
out=$(pss_playing); read -r at_end dirty_end <<<"$out"
echo "after $cycles cycles: PSS playing $at_end MB (dirty private $dirty_end MB)"
echo "web process deaths during the run: $(reloads)"
awk -v a="$at_ten" -v b="$at_end" -v n="$cycles" \
  'BEGIN { printf "growth from 10 to %d cycles: %+.1f %% (target < 2 %%)\n", n, (b - a) * 100 / a }'
