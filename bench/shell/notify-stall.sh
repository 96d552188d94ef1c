#!/usr/bin/env bash
# The main loop's longest stall while the player announces a track to a notification daemon
# that never answers: the tray menu's GetLayout is timed every 20 ms from the press on Play
# until 6 s later (stream start, the Notify, and the player's 3 s wait for its answer), once
# per round with a fresh player. Prints each round's longest and median answer and the worst.
# Usage: bench/shell/notify-stall.sh BUILD_DIR [ROUNDS]   (needs the targets
# vlm_silent_notification_service and vlm_dbus_timer; uses port 47443: run it under
# `flock /work/wt/station.lock` or in its own network namespace)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:?usage: notify-stall.sh BUILD_DIR [ROUNDS]}" && pwd)"
rounds="${2:-3}"

export VLM_SESSION_NOTIFICATIONS=none
source "$root/bench/lib/session.sh"
bench_session "$build" notify-stall bash -c '
  set -euo pipefail
  root="$1"; build="$2"; rounds="$3"
  here="$root/tests/session"
  source "$here/player-session.sh"
  source "$here/silent-notifications.sh"
  service_program="$build/tests/shell/vlm_silent_notification_service"
  timer="$build/tests/shell/vlm_dbus_timer"
  record="$VLM_SESSION_DIR/notifications"
  worst=0
  for round in $(seq 1 "$rounds"); do
    start_silent_notifications "$service_program" "$record"
    put_track_on_air "$build" "vlm-stall-$round" "Tom & Jerry" "Round $round"
    start_player "$build"
    trap "kill \$player \$notifications 2>/dev/null || true; wait \$player 2>/dev/null || true" EXIT
    wait_for_main_window
    wait_for_tray
    wait_for_page
    read -r tray menu _ < <("$here/tray-menu.sh" locate Play)
    "$here/tray-menu.sh" click Play
    read -r _ _ longest _ median < <("$timer" sample "$tray" "$menu" \
      com.canonical.dbusmenu GetLayout "(0, -1, @as [])" 300 20)
    [ -s "$record" ] || fail "round $round: the player announced nothing within 6 s"
    echo "round $round: GetLayout every 20 ms for 6 s: longest ${longest} ms, median ${median} ms"
    awk -v a="$longest" -v b="$worst" "BEGIN { exit !(a > b) }" && worst=$longest
    kill "$player" "$notifications"; wait "$player" 2>/dev/null || true
    wait "$notifications" 2>/dev/null || true
  done
  echo "longest main-loop stall seen over $rounds rounds: ${worst} ms"
  echo "load average: $(cut -d" " -f1-3 /proc/loadavg)"
' bench "$root" "$build" "$rounds"
