#!/usr/bin/env bash
# Presses "Play" then "Stop" in the tray menu N times (pauses of 0 to 2.5 s while playing) and
# prints how long the page took to report each change back to the menu, and whether it still
# answered at the end: a hung web process shows as a menu that stops following.
# Usage: bench/shell/play-stop-cycles.sh BUILD_DIR [CYCLES]   (native HLS unless the
# environment sets WEBKIT_GST_ENABLE_HLS_SUPPORT=0). Opens ports: run it in its own network
# namespace.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:?usage: play-stop-cycles.sh BUILD_DIR [CYCLES]}" && pwd)"
cycles="${2:-200}"

source "$root/bench/lib/session.sh"
bench_session_alone "$build" play-stop-cycles bash -c '
  set -euo pipefail
  root="$1"; build="$2"; cycles="$3"
  here="$root/tests/session"; source "$here/player-session.sh"
  source "$root/bench/lib/session.sh"
  dir="$VLM_SESSION_DIR"
  start_station "$build" "$dir/ports" "$dir/station.log"
  start_player "$build"
  trap "kill \$player \$station_pid 2>/dev/null || true" EXIT
  wait_for_main_window
  wait_for_tray
  sleep 2
  # Waits until the menu shows LABEL; prints the milliseconds it took, or "timeout".
  await() {
    local from=$(date +%s%N)
    for _ in $(seq 1 100); do
      "$here/tray-menu.sh" 2>/dev/null | grep -qx "$1" && { echo $((($(date +%s%N) - from) / 1000000)); return; }
      sleep 0.1
    done
    echo timeout
  }
  pauses=(0 0.3 1 2.5)
  late=0; timeouts=0
  for i in $(seq 1 "$cycles"); do
    "$here/tray-menu.sh" click Play
    a=$(await Stop)
    sleep "${pauses[$((i % 4))]}"
    "$here/tray-menu.sh" click Stop
    b=$(await Play)
    [ "$a" = timeout ] || [ "$b" = timeout ] && timeouts=$((timeouts + 1))
    echo "$a $b" >>"$dir/cycles.txt"
    kill -0 $player || { echo "the player exited during cycle $i"; exit 1; }
  done
  echo "cycles $cycles, menu did not follow in $timeouts"
  sort -n "$dir/cycles.txt" | awk "{print \$1}" | awk "{a[NR]=\$1} END {print \"Play -> Stop shown: median\", a[int(NR/2)+1], \"ms, max\", a[NR], \"ms\"}"
  "$here/tray-menu.sh" click Play
  echo "after the cycles, Play -> Stop shown in $(await Stop) ms; web processes: $(pgrep -c -f WebKitWebProcess)"
' _ "$root" "$build" "$cycles"
