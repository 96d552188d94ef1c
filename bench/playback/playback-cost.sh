#!/usr/bin/env bash
# Prints what playing costs, next to mpv playing the same demo stream in the same session:
# CPU of the player's whole process tree idle and playing, window shown and hidden (each
# process's share and the busiest threads, to see where it goes), proportional memory (PSS)
# while playing, and the
# time from the tray's "Play" to the first sound at the sound card against mpv's exec -> sound:
# the first press after the player started on its own (it pays for what the page has not
# loaded yet), the median of all, and the first press's steps as the page traced them.
# Needs Debian's mpv (installed here when missing and run as root).
# Usage: bench/playback/playback-cost.sh [BUILD_DIR] [SECONDS] [RUNS]
# VLM_BENCH_PARTS=start measures only the start times (mpv's and the player's), no CPU.
set -euo pipefail
bench="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$bench/../.." && pwd)"

if [ "${1:-}" != "--inner" ]; then
  build="$(cd "${1:-$root/build}" && pwd)"
  if ! command -v mpv >/dev/null; then
    if [ "$(id -u)" = 0 ]; then
      apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends mpv >/dev/null
    else
      echo "this benchmark compares against mpv: sudo apt-get install --no-install-recommends mpv" >&2
      exit 1
    fi
  fi
  source "$root/bench/lib/session.sh"
  bench_session "$build" playback-cost "$0" --inner "$build" "${2:-10}" "${3:-3}"
fi
build="$2"; seconds="$3"; runs="$4"
parts="${VLM_BENCH_PARTS:-all}"
# The page writes a line per step of each start to its console ("live stream start: <step>
# at <Unix ms>"); the host copies the console to its output with this set.
export VLM_PAGE_CONSOLE=1
source "$root/tests/session/player-session.sh"
source "$root/tests/session/sound-session.sh"
source "$bench/process-tree.sh"
stream="https://127.0.0.1:47443/hls/radio_velmora/live.m3u8"

median() { tr ' ' '\n' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# time_to_sound COMMAND...: sets $took to the milliseconds from running COMMAND (in this
# shell) to the first sound at the sink.
time_to_sound() {
  local watch="$VLM_SESSION_DIR/first-sound.txt" start
  node "$bench/first-sound.mjs" 30 >"$watch" &
  local watcher=$!
  until grep -q ready "$watch" 2>/dev/null; do sleep 0.01; done
  start=$(date +%s%3N)
  pressed_at=$start
  "$@"
  wait "$watcher"
  local heard
  heard=$(tail -n 1 "$watch")
  [ "$heard" = none ] && fail "no sound within 30 s of: $*"
  took=$((heard - start))
  heard_at=$heard
}

# start_steps FROM TO: the page's traced steps between the two Unix ms times, each as
# "+<ms after FROM> <step>", one a line.
start_steps() {
  sed -n 's/.*live stream start: \(.*\) at \([0-9]*\).*/\2 \1/p' "$VLM_SESSION_DIR/player.out" |
    awk -v from="$1" -v to="$2" '$1 >= from && $1 <= to {
      t = $1; $1 = ""; printf "    +%5d ms %s\n", t - from, substr($0, 2) }'
}

# --- mpv, the reference -------------------------------------------------------------------
start_mpv() {
  mpv --no-config --no-video --really-quiet --ao=pulse --tls-verify=yes \
    --tls-ca-file="$build/demo-tls/ca.pem" "$stream" >/dev/null 2>&1 &
  mpv_pid=$!
  trap 'kill $mpv_pid 2>/dev/null || true' EXIT
}
mpv_times=()
for _ in $(seq 1 "$runs"); do
  time_to_sound start_mpv
  mpv_times+=("$took")
  [ ${#mpv_times[@]} = "$runs" ] && break
  kill "$mpv_pid"; wait "$mpv_pid" 2>/dev/null || true
  sleep 2
done
mpv_cpu=-; mpv_pss=-
if [ "$parts" = all ]; then
  sleep 5
  measure_cpu "$mpv_pid" "$seconds"; mpv_cpu=$cpu
  mpv_pss=$(tree_pss_mb "$mpv_pid")
fi
kill "$mpv_pid"; wait "$mpv_pid" 2>/dev/null || true
sleep 2

# --- the player ---------------------------------------------------------------------------
start_player "$build"
wait_for_main_window
wait_for_tray
sleep 8  # start-up work done: now-playing fetched, artwork drawn
eval "$(xdotool getwindowgeometry --shell "$window")"
hide_window() { xdotool mousemove $((X + 35)) $((Y + 31)) click 1; sleep 3; }  # the close button
show_window() { tray_click "Open Player"; sleep 3; }

idle_shown=-; idle_hidden=-; playing_shown=-; playing_hidden=-; pss=-; private=-; dirty=-; others=0
if [ "$parts" = all ]; then
  measure_cpu "$player" "$seconds"; idle_shown=$cpu; idle_shown_threads=$threads; idle_shown_processes=$processes
  hide_window
  measure_cpu "$player" "$seconds"; idle_hidden=$cpu; idle_hidden_threads=$threads; idle_hidden_processes=$processes
  show_window
fi

read -r service menu id < <("$here/tray-menu.sh" locate Play)
click_play_stop() {
  gdbus call --session --dest "$service" --object-path "$menu" \
    --method com.canonical.dbusmenu.Event -- "$id" clicked '<int32 0>' 0 >/dev/null
}
play_times=()
for run in $(seq 1 "$runs"); do
  time_to_sound click_play_stop
  play_times+=("$took")
  [ "$run" = 1 ] && first_steps=$(start_steps "$pressed_at" "$heard_at")
  wait_for_tray_entry Stop 20 || fail "the tray never read Stop"
  [ "$run" = "$runs" ] && break
  click_play_stop
  wait_for_tray_entry Play 20 || fail "the tray never read Play after Stop"
  sleep 3
done
if [ "$parts" = all ]; then
  sleep 5
  measure_cpu "$player" "$seconds"; playing_shown=$cpu; playing_shown_threads=$threads; playing_shown_processes=$processes
  pss=$(tree_pss_mb "$player"); private=$(tree_uss_mb "$player"); dirty=$(tree_dirty_mb "$player"); others=$(foreign_web_processes "$player")
  hide_window
  measure_cpu "$player" "$seconds"; playing_hidden=$cpu; playing_hidden_threads=$threads; playing_hidden_processes=$processes
fi

mpv_sound=$(echo "${mpv_times[*]}" | median)
play_sound=$(echo "${play_times[*]}" | median)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1fx", a / b; else print "-" }'; }
echo
echo "playback cost, $seconds s per CPU sample, $runs runs per start time (this machine, this load)"
echo "  load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf "  %-40s %8s  %s\n" "mpv playing the live HLS" "$mpv_cpu %" "PSS $mpv_pss MB"
printf "  %-40s %8s  %-8s target <= 2x mpv\n" "player playing, window hidden" "$playing_hidden %" "$(ratio "$playing_hidden" "$mpv_cpu")"
printf "  %-40s %8s  %-8s target <= 10 %%\n" "player playing, window shown" "$playing_shown %" "$(ratio "$playing_shown" "$mpv_cpu")"
printf "  %-40s %8s  %-8s target <= 5 %%\n" "player idle, window shown" "$idle_shown %" ""
printf "  %-40s %8s  %-8s target < 1 %%\n" "player idle, window hidden" "$idle_hidden %" ""
printf "  %-40s %8s  %-8s target <= 250 MB\n" "player PSS playing (whole tree)" "$pss MB" "$(ratio "$pss" "$mpv_pss")"
printf "  %-40s %8s\n" "player private memory playing" "$private MB"
printf "  %-40s %8s\n" "player dirty private memory playing" "$dirty MB"
[ "$others" = 0 ] || echo "  (the PSS is low: $others web process(es) of other programs shared WebKit's libraries)"
printf "  %-40s %8s  %-8s target <= 1.3x\n" "tray Play -> first sound, FIRST press" "${play_times[0]} ms" "$(ratio "${play_times[0]}" "$mpv_sound")"
printf "  %-40s %8s  %-8s target <= 1.3x\n" "tray Play -> first sound (median)" "$play_sound ms" "$(ratio "$play_sound" "$mpv_sound")"
printf "  %-40s %8s  (all: %s ms)\n" "mpv exec -> first sound (median)" "$mpv_sound ms" "${mpv_times[*]}"
echo "  tray Play -> first sound, all runs: ${play_times[*]} ms"
echo "  the first press, step by step (ms after the click; sound at +${play_times[0]} ms):"
echo "$first_steps"
echo
[ "$parts" = all ] || exit 0
echo "where the CPU goes (percent of a core: each process, then the busiest threads):"
echo "  playing, shown:";  echo "$playing_shown_processes"; echo "$playing_shown_threads"
echo "  playing, hidden:"; echo "$playing_hidden_processes"; echo "$playing_hidden_threads"
echo "  idle, shown:";     echo "$idle_shown_processes"; echo "$idle_shown_threads"
echo "  idle, hidden:";    echo "$idle_hidden_processes"; echo "$idle_hidden_threads"
