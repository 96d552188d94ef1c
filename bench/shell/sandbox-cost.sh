#!/usr/bin/env bash
# Prints what the web process sandbox costs: exec -> window shown, exec -> the page's first
# command (its first menu bar report retitles the tray menu), and the PSS of the whole process
# tree after 10 s idle and after 20 s playing. The build is set against a copy made without
# the sandbox (VLM_WEB_SANDBOX=OFF, in BUILD_DIR-no-sandbox, with the same page, demo
# certificates and update key), the two launched alternately in one session, ROUNDS each.
# Usage: bench/shell/sandbox-cost.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
bench="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$bench/../.." && pwd)"

if [ "${1:-}" != "--inner" ]; then
  build="$(cd "${1:-$root/build}" && pwd)"
  other="$build-no-sandbox"
  if [ ! -f "$other/CMakeCache.txt" ]; then
    mkdir -p "$other"
    # Shared with the measured build, so both trust the same demo station.
    cp -a "$build/demo-tls" "$build/demo-update-key" "$other/"
    profile=$(sed -n 's/^VLM_PROFILE:FILEPATH=//p' "$build/CMakeCache.txt")
    cmake -S "$root" -B "$other" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVLM_PROFILE="$profile" \
      -DVLM_WEB_SANDBOX=OFF -DVLM_BUILD_TESTS=OFF -DVLM_BUILD_PAGE=OFF \
      -DVLM_PAGE_DIST="$build/page-dist" >/dev/null
  fi
  cmake --build "$other" --target radio-velmora-player -j2 >/dev/null
  source "$root/bench/lib/session.sh"
  bench_session "$build" sandbox-cost "$0" --inner "$build" "$other" "${2:-3}"
fi
build="$2"; other="$3"; rounds="$4"
source "$root/tests/session/player-session.sh"
source "$root/bench/playback/process-tree.sh"
menu="$root/tests/session/tray-menu.sh"

median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
now_ms() { date +%s%3N; }

# launch BUILD: one launch from a fresh profile; appends to the arrays named by the variant.
launch() {
  local dir="$1" name="$2" start shown="" commanded="" title
  rm -rf "$XDG_DATA_HOME"/*.player "$XDG_CACHE_HOME"/*.player
  start=$(now_ms)
  "$dir/bin/radio-velmora-player" >"$VLM_SESSION_DIR/player-$name.out" 2>&1 &
  player=$!
  trap 'kill $player 2>/dev/null || true' EXIT
  local deadline=$((SECONDS + 60))
  while [ $SECONDS -lt $deadline ] && [ -z "$commanded" ]; do
    if [ -z "$shown" ] && xdotool search --onlyvisible --name '^Radio Velmora$' >/dev/null 2>&1; then
      shown=$(($(now_ms) - start))
    fi
    title=$("$menu" 2>/dev/null | head -n 1 || true)
    case "$title" in
      "Now Playing: "*) [ "$title" != "Now Playing: Radio Velmora" ] && commanded=$(($(now_ms) - start)) ;;
    esac
    sleep 0.01
  done
  [ -n "$commanded" ] || fail "$name: the page never reported a track"
  [ -n "$shown" ] || shown=$commanded
  expect_web_sandbox "$dir" "$player"
  sleep 10
  local idle playing
  idle=$(tree_pss_mb "$player")
  "$menu" click Play >/dev/null || fail "$name: no Play entry"
  for _ in $(seq 1 150); do "$menu" 2>/dev/null | grep -qx Stop && break; sleep 0.2; done
  "$menu" 2>/dev/null | grep -qx Stop || fail "$name: the tray never read Stop"
  sleep 20
  playing=$(tree_pss_mb "$player")
  kill "$player"; wait "$player" 2>/dev/null || true
  sleep 1  # let the watcher drop the old item before the next launch
  eval "${name}_shown+=($shown); ${name}_first+=($commanded); ${name}_idle+=($idle); ${name}_playing+=($playing)"
  echo "  $name: window shown $shown ms, first command $commanded ms, PSS idle $idle MB, playing $playing MB"
}

sandboxed_shown=(); sandboxed_first=(); sandboxed_idle=(); sandboxed_playing=()
plain_shown=(); plain_first=(); plain_idle=(); plain_playing=()
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq 1 "$rounds"); do
  echo "round $round"
  # The order flips each round, so neither build always starts on a warmer machine.
  if [ $((round % 2)) = 1 ]; then
    launch "$build" sandboxed; launch "$other" plain
  else
    launch "$other" plain; launch "$build" sandboxed
  fi
done
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
printf "%-34s %12s %12s\n" "median over $rounds rounds" "sandboxed" "no sandbox"
row() { printf "%-34s %12s %12s\n" "$1" "$(echo "${!2}" | median) $3" "$(echo "${!4}" | median) $3"; }
all_sandboxed_shown="${sandboxed_shown[*]}"; all_plain_shown="${plain_shown[*]}"
all_sandboxed_first="${sandboxed_first[*]}"; all_plain_first="${plain_first[*]}"
all_sandboxed_idle="${sandboxed_idle[*]}"; all_plain_idle="${plain_idle[*]}"
all_sandboxed_playing="${sandboxed_playing[*]}"; all_plain_playing="${plain_playing[*]}"
row "exec -> window shown" all_sandboxed_shown ms all_plain_shown
row "exec -> first page command" all_sandboxed_first ms all_plain_first
row "PSS, whole tree, 10 s idle" all_sandboxed_idle MB all_plain_idle
row "PSS, whole tree, 20 s playing" all_sandboxed_playing MB all_plain_playing
