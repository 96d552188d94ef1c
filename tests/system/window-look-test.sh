#!/usr/bin/env bash
# System test: the frameless window as the desktop sees it, with a compositor running: the
# desktop shows through the panel's rounded corners while the panel itself is drawn opaque,
# a drag from an empty spot moves the window, and a drag that starts on a control does not.
# Usage: window-look-test.sh BUILD_DIR   (inside tests/session/system-session.sh, VLM_SESSION_COMPOSITOR=1)
set -euo pipefail
build="$1"
source "$(dirname "$0")/../session/player-session.sh"

start_driven_player "$build"
page wait .primary-control || fail "the page never showed its controls"

geometry() { eval "$(xdotool getwindowgeometry --shell "$window")"; }
# pixel X Y: the colour on screen as "r,g,b" (0-255).
pixel() {
  import -window root -crop 1x1+"$1"+"$2" -depth 8 txt:- | awk 'NR == 2 {print $2}' | tr -d '()' |
    cut -d, -f1-3
}
brightness() { local IFS=,; set -- $1; echo $(($1 + $2 + $3)); }

geometry
xdotool mousemove $((X + WIDTH + 60)) $((Y + HEIGHT + 60))  # no hover on the window
sleep 0.5
desktop=$(pixel $((X - 8)) $((Y - 8)))
panel=$(pixel $((X + 30)) $((Y + 200)))
[ "$(brightness "$desktop")" -gt 90 ] || fail "the desktop is black ($desktop): no compositor runs"
# The page's first frames may still be on their way to the screen.
for _ in $(seq 1 50); do
  [ "$(brightness "$panel")" -lt 90 ] && break
  sleep 0.1
  panel=$(pixel $((X + 30)) $((Y + 200)))
done
[ "$(brightness "$panel")" -lt 90 ] || fail "the panel is not near-black there: $panel"
# Outside the rounded corners only the panel's soft shadows lie over the desktop: it shows
# through, darkened at most by half, where a window without transparency would be black.
for corner in "2 2" "$((WIDTH - 3)) 2" "2 $((HEIGHT - 3))" "$((WIDTH - 3)) $((HEIGHT - 3))"; do
  set -- $corner
  seen=$(pixel $((X + $1)) $((Y + $2)))
  [ $(($(brightness "$seen") * 2)) -ge "$(brightness "$desktop")" ] ||
    fail "the corner at $1,$2 shows $seen, not the desktop ($desktop) through it"
done

# drag FROM_X FROM_Y: press there, move 80 x 50 in steps, release; prints how far the window went.
drag() {
  geometry
  local x0=$X y0=$Y
  xdotool mousemove $((X + $1)) $((Y + $2)) mousedown 1
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((X + $1 + step * 8)) $((Y + $2 + step * 5)); sleep 0.05
  done
  sleep 0.3
  xdotool mouseup 1
  sleep 0.5
  geometry
  echo "$((X - x0)) $((Y - y0))"
}

# An empty spot beside the artwork moves the window with the pointer.
read -r dx dy < <(drag 24 200)
[ "${dx#-}" -ge 70 ] && [ "${dx#-}" -le 90 ] && [ "${dy#-}" -ge 40 ] && [ "${dy#-}" -le 60 ] ||
  fail "a drag from an empty spot moved the window by $dx,$dy instead of about 80,50"

# The volume slider in the control bar is a control: the window stays where it is.
read -r slider_x slider_y < <(page centre 'input[type=range]') || fail "no volume slider"
read -r dx dy < <(drag "$slider_x" "$slider_y")
[ "$dx" = 0 ] && [ "$dy" = 0 ] || fail "a drag on the volume slider moved the window by $dx,$dy"

echo "PASS: desktop $desktop through the four corners, panel $panel; empty spot drags, a control does not"
