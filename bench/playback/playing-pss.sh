#!/usr/bin/env bash
# Prints the PSS of the player's whole process tree after it has played the demo station's
# live stream for SECONDS, for several player variants launched alternately in one session
# (ROUNDS launches each, a fresh profile for each launch), with the web process's own share
# and the tree's CPU over the last 20 s of playing.
# A variant is LABEL=COMMAND, the command that starts a player (words split on spaces), e.g.
#   bench/playback/playing-pss.sh build 180 2 "main=/tmp/a/radio-velmora-player" "new=build/bin/radio-velmora-player"
# Usage: bench/playback/playing-pss.sh BUILD_DIR SECONDS ROUNDS LABEL=COMMAND...
# VLM_BENCH_HIDDEN=1 hides the window (its close button) once the stream plays, so the
# figures are those of playing hidden; VLM_BENCH_HIDDEN=start hides it before the tray's Play,
# so the stream starts with nobody seeing the page (as in menu-bar-only mode).
# VLM_BENCH_TRACK="ARTIST|TITLE" keeps that one track on air for the whole run: what is on air
# decides whether a title's marquee runs, which moves the shown CPU by up to 15 points.
set -euo pipefail
bench="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$bench/../.." && pwd)"

if [ "${1:-}" != "--inner" ]; then
  build="$(cd "$1" && pwd)"; shift
  source "$root/bench/lib/session.sh"
  bench_session "$build" playing-pss "$0" --inner "$build" "$@"
fi
build="$2"
shift 2
seconds="$1"; rounds="$2"; shift 2
source "$root/tests/session/player-session.sh"
source "$bench/process-tree.sh"
menu="$root/tests/session/tray-menu.sh"

median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
declare -A results web_results cpu_results

close_window() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + 35)) $((Y + 31)) click 1 # the close button
}

play_once() {
  local label="$1" command="$2"
  rm -rf "$XDG_DATA_HOME"/*.player "$XDG_CACHE_HOME"/*.player
  # shellcheck disable=SC2086
  $command >"$VLM_SESSION_DIR/player-$label.out" 2>&1 &
  player=$!
  trap 'kill $player 2>/dev/null || true' EXIT
  wait_for_main_window
  wait_for_tray
  wait_for_page
  if [ "${VLM_BENCH_HIDDEN:-0}" = start ]; then
    close_window
    for _ in $(seq 1 100); do
      xwininfo -id "$window" | grep -q 'Map State: IsUnMapped' && break
      sleep 0.1
    done
  fi
  "$menu" click Play >/dev/null || fail "$label: no Play entry"
  for _ in $(seq 1 150); do "$menu" 2>/dev/null | grep -qx Stop && break; sleep 0.2; done
  "$menu" 2>/dev/null | grep -qx Stop || fail "$label: the tray never read Stop"
  [ "${VLM_BENCH_HIDDEN:-0}" = 1 ] && close_window
  sleep $((seconds > 20 ? seconds - 20 : 0))
  measure_cpu "$player" 20
  "$menu" 2>/dev/null | grep -qx Stop || echo "  ($label: no longer playing at the end)"
  local pss web web_pss private dirty others
  pss=$(tree_pss_mb "$player")
  private=$(tree_uss_mb "$player")
  dirty=$(tree_dirty_mb "$player")
  others=$(foreign_web_processes "$player")
  web=$(web_process_pid "$player")
  web_pss=$(awk '/^Pss:/ { printf "%.0f", $2 / 1024 }' "/proc/$web/smaps_rollup" 2>/dev/null || echo -)
  grep -q "web process" "$VLM_SESSION_DIR/player-$label.out" && echo "  ($label: the web process ended during the run)"
  kill "$player"; wait "$player" 2>/dev/null || true
  sleep 1
  results[$label]+="$pss "
  web_results[$label]+="$web_pss "
  cpu_results[$label]+="$cpu "
  echo "  $label: PSS playing after $seconds s: $pss MB (web process $web_pss MB), private $private MB (dirty $dirty MB), CPU $cpu %, load $(cut -d' ' -f1 /proc/loadavg)"
  [ "$others" = 0 ] || echo "  ($label: $others web process(es) of other programs ran; the PSS is lower for it)"
}

case "${VLM_BENCH_HIDDEN:-0}" in
  1) echo "window hidden while playing" ;;
  start) echo "window hidden before Play" ;;
esac
if [ -n "${VLM_BENCH_TRACK:-}" ]; then
  put_track_on_air "$build" bench-track "${VLM_BENCH_TRACK%%|*}" "${VLM_BENCH_TRACK#*|}"
  echo "on air throughout: ${VLM_BENCH_TRACK%%|*} - ${VLM_BENCH_TRACK#*|}"
fi
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
labels=()
for round in $(seq 1 "$rounds"); do
  echo "round $round"
  variants=("$@")
  # Each round starts with a different variant.
  shift_by=$(((round - 1) % $#))
  variants=("${variants[@]:shift_by}" "${variants[@]:0:shift_by}")
  for variant in "${variants[@]}"; do
    play_once "${variant%%=*}" "${variant#*=}"
  done
done
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "median PSS playing after $seconds s, whole tree (web process), $rounds rounds; CPU:"
for variant in "$@"; do
  label="${variant%%=*}"
  printf "  %-20s %6s MB (%s MB)   all: %s  CPU %s %% (all: %s)\n" "$label" \
    "$(echo "${results[$label]}" | median)" "$(echo "${web_results[$label]}" | median)" \
    "${results[$label]}" "$(echo "${cpu_results[$label]}" | median)" "${cpu_results[$label]}"
done
