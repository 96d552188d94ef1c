#!/usr/bin/env bash
# System test: the window modes and buttons on the real window, pressed in the page by their
# selectors, and the tray menu over D-Bus: compact and full sizes with their minimum sizes, the
# close button hiding the window, "Open Player" bringing it back, "Quit" ending with 0.
# Usage: window-modes-test.sh BUILD_DIR   (inside tests/session/system-session.sh with openbox)
set -euo pipefail
build="$1"
source "$(dirname "$0")/../session/player-session.sh"

start_driven_player "$build"
wait_for_tray
wait_for_page

geometry() { eval "$(xdotool getwindowgeometry --shell "$window")"; }
screen=$(xdpyinfo | awk '/dimensions:/ {print $2}')
sw=${screen%x*}; sh=${screen#*x}
expect_size() {  # width height what
  for _ in $(seq 1 100); do geometry; [ "$WIDTH" = "$1" ] && [ "$HEIGHT" = "$2" ] && return; sleep 0.1; done
  fail "$3: window is ${WIDTH}x${HEIGHT}, expected $1x$2"
}
expect_centred() {
  geometry
  local dx=$((X - (sw - WIDTH) / 2)) dy=$((Y - (sh - HEIGHT) / 2))
  [ ${dx#-} -le 2 ] && [ ${dy#-} -le 2 ] || fail "$1: window at $X,$Y is not centred"
}
map_state() { xwininfo -id "$window" | awk '/Map State:/ {print $3}'; }

# Right after start the full window can still be shrunk to 360 x 142.
xdotool windowsize "$window" 400 200; expect_size 400 200 "shrinking at start"
xdotool windowsize "$window" 720 496; expect_size 720 496 "back to full size"

# The mode button (top right of the header) switches to compact: 460 x 142, centred.
page click .mode-button || fail "no mode button in the header"
page wait .compact-layout || fail "the page did not switch to its compact layout"
expect_size 460 142 "compact mode"
expect_centred "compact mode"
xdotool windowsize "$window" 300 100; sleep 0.5; geometry
[ "$WIDTH" -ge 460 ] && [ "$HEIGHT" -ge 142 ] || fail "compact window shrank to ${WIDTH}x${HEIGHT}"

# The "FULL" button (top right of the compact panel) switches back; 720 x 496 is now the minimum.
page click .compact-expand-button || fail "no FULL button on the compact panel"
expect_size 720 496 "full mode"
expect_centred "full mode"
xdotool windowsize "$window" 400 200; sleep 0.5; geometry
[ "$WIDTH" -ge 720 ] && [ "$HEIGHT" -ge 496 ] || fail "full window shrank to ${WIDTH}x${HEIGHT} after a switch"

# The red light hides the window; the program and its tray item stay.
press .traffic.red || fail "no close button in the header"
for _ in $(seq 1 100); do [ "$(map_state)" = IsUnMapped ] && break; sleep 0.1; done
[ "$(map_state)" = IsUnMapped ] || fail "close did not hide the window"
kill -0 $player || fail "close ended the program"

# "Open Player" brings the same window back.
"$here/tray-menu.sh" click "Open Player"
for _ in $(seq 1 100); do [ "$(map_state)" = IsViewable ] && break; sleep 0.1; done
[ "$(map_state)" = IsViewable ] || fail "Open Player did not show the window"

# "Quit" ends the program at once with status 0.
"$here/tray-menu.sh" click "Quit"
for _ in $(seq 1 100); do kill -0 $player 2>/dev/null || break; sleep 0.1; done
set +e; wait $player; status=$?; set -e
[ "$status" = 0 ] || fail "Quit ended with status $status"
player=""
echo "PASS: compact 460x142 and full 720x496 centred with their minimum sizes; close hides; Open Player shows; Quit exits 0"
