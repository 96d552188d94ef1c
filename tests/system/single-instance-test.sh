#!/usr/bin/env bash
# System test: one player per session. With the window hidden in menu-bar-only mode, a second
# launch shows it again (clearing the mode's check mark), ends with status 0 and leaves one
# player on the session bus.
# Usage: single-instance-test.sh BUILD_DIR   (inside tests/session/system-session.sh)
set -euo pipefail
build="$1"
source "$(dirname "$0")/../session/player-session.sh"

map_state() { xwininfo -id "$window" | awk '/Map State:/ {print $3}'; }
# Players started from this build that talk to this session's bus.
players_on_this_bus() {
  local pid count=0
  for pid in $(pgrep -f "^$build/(test-)?bin/radio-velmora-player" || true); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null |
      grep -qxF "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS" && count=$((count + 1))
  done
  echo $count
}

start_player "$build"
wait_for_main_window
wait_for_tray

"$here/tray-menu.sh" click "Menu Bar Only Mode"
for _ in $(seq 1 100); do [ "$(map_state)" = IsUnMapped ] && break; sleep 0.1; done
[ "$(map_state)" = IsUnMapped ] || fail "Menu Bar Only Mode did not hide the window"

set +e
timeout 30 "$build/bin/radio-velmora-player" >"$VLM_SESSION_DIR/second.out" 2>&1
second=$?
set -e
[ "$second" = 0 ] || fail "the second launch ended with $second: $(cat "$VLM_SESSION_DIR/second.out")"
for _ in $(seq 1 100); do [ "$(map_state)" = IsViewable ] && break; sleep 0.1; done
[ "$(map_state)" = IsViewable ] || fail "the second launch did not show the hidden window"
"$here/tray-menu.sh" checked | grep -qx "Menu Bar Only Mode" && fail "Menu Bar Only Mode is still checked"
kill -0 $player || fail "the first player ended"
count=$(players_on_this_bus)
[ "$count" = 1 ] || fail "$count players run on this session bus"
windows=$(xdotool search --onlyvisible --name '^Radio Velmora$' | wc -l)
[ "$windows" = 1 ] || fail "$windows player windows are shown"
echo "PASS: the second launch showed the hidden window and ended with 0; one player runs"
