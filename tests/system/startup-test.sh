#!/usr/bin/env bash
# System test: the real executable under Xvfb with a session bus and a window manager maps
# one undecorated 720 x 496 window centred on the screen, and the page's script completes
# command round trips through the bridge (its menu bar report retitles the tray menu once
# it has fetched what is on air from the demo station). The page's web process runs in its
# sandbox, and the page shows the track's artwork: a picture from the station, decoded in that
# process.
# Usage: startup-test.sh BUILD_DIR   (run inside tests/session/system-session.sh)
set -euo pipefail
build="$1"
source "$(dirname "$0")/../session/player-session.sh"

start_driven_player "$build"
for _ in $(seq 1 50); do
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "$WIDTH" = 720 ] && [ "$HEIGHT" = 496 ] && break
  sleep 0.1
done
[ "$WIDTH" = 720 ] && [ "$HEIGHT" = 496 ] || fail "window is ${WIDTH}x${HEIGHT}, expected 720x496"
screen=$(xdpyinfo | awk '/dimensions:/ {print $2}')
screen_w=${screen%x*}
screen_h=${screen#*x}
dx=$((X - (screen_w - WIDTH) / 2)); dy=$((Y - (screen_h - HEIGHT) / 2))
[ ${dx#-} -le 2 ] && [ ${dy#-} -le 2 ] || fail "window at $X,$Y is not centred on $screen"
# No decorations: the window manager was asked for none (Motif hints, decorations flag off).
hints=$(xprop -id "$window" _MOTIF_WM_HINTS)
grep -q "0x2, 0x0, 0x0" <<<"$hints" || fail "window asks for decorations: $hints"
visual=$(xwininfo -id "$window" | awk '/Depth:/ {print $2}')
[ "$visual" = 32 ] || fail "window depth is $visual, expected 32 (RGBA)"

# The page reports its state at start; once its first now-playing fetch has come back the
# title line names a station track instead of the menu's built-in default.
title=""
for _ in $(seq 1 150); do
  title=$("$here/tray-menu.sh" 2>/dev/null | head -n 1 || true)
  case "$title" in "Now Playing: "*) [ "$title" != "Now Playing: Radio Velmora" ] && break ;; esac
  sleep 0.2
done
case "$title" in
  "Now Playing: Radio Velmora" | "") fail "the page never reported to the menu (title: '$title')" ;;
esac
kill -0 $player || fail "the player exited"
expect_web_sandbox "$build" "$player"

# The artwork is the station's picture for the track, and it decoded: a picture that failed
# would leave the image empty (and the page falls back to its built-in logo).
station_origin="${VLM_STATION_ORIGIN:-https://127.0.0.1:47443}"
artwork=".artwork-image[src^='$station_origin/']"
page --within 30 wait "$artwork" || fail "no station artwork in the window: $(page --within 1 attribute '.artwork-frame img' src 2>&1)"
width=0
for _ in $(seq 1 50); do
  width=$(page property "$artwork" naturalWidth)
  [ "$width" -gt 0 ] && break
  sleep 0.2
done
[ "$width" -gt 0 ] || fail "the station's artwork never decoded ($(page attribute "$artwork" src))"
echo "PASS: window ${WIDTH}x${HEIGHT} at $X,$Y on $screen, depth $visual; menu title '$title';" \
  "artwork shown ($(page attribute "$artwork" src), $width px wide)"
