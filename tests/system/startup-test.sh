#!/usr/bin/env bash
# System test: the real executable under Xvfb with a session bus and a window manager maps
# one undecorated 720 x 496 window centred on the screen, and the page's script completes
# command round trips through the bridge (its menu bar report retitles the tray menu once
# it has fetched what is on air from the demo station). The page's web process runs in its
# sandbox, and the track's artwork (a picture from the station, decoded in that process) shows.
# Usage: startup-test.sh BUILD_DIR   (run inside scripts/system-session.sh)
set -euo pipefail
build="$1"
source "$(dirname "$0")/player-session.sh"

start_player "$build"
wait_for_main_window
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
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

# The demo station's artwork runs diagonally from the track's dark colour to gold (0xc9a227);
# the built-in fallback is a logo on a dark ground that fades out towards the corners. Read
# down the artwork square's diagonal (window coordinates 80,122 to 285,325): near the lower
# right corner it is bright gold. A track change may be fading in: look again.
artwork_ramp() {
  local shot="$VLM_SESSION_DIR/startup.png" i
  import -window root "$shot"
  for i in 0 1 2 3 4; do
    convert "$shot" -format '%[pixel:p{'$((X + 100 + 40 * i))','$((Y + 142 + 40 * i))'}]\n' info:
  done | sed 's/[^0-9,]//g' | awk -F, '{ printf "%d/%d ", $1 - $3, $1 }'
}
shows_artwork() { # RAMP: "<red - blue>/<red> " for each point
  awk -v ramp="$1" 'BEGIN {
    n = split(ramp, v, " ")
    if (n != 5) exit 1
    split(v[5], last, "/")
    exit !(last[1] > 80 && last[2] > 120)
  }'
}
ramp=""
for _ in $(seq 1 10); do
  ramp=$(artwork_ramp)
  shows_artwork "$ramp" && break
  sleep 1
done
shows_artwork "$ramp" || fail "no station artwork in the window (red - blue/red down it: $ramp)"
echo "PASS: window ${WIDTH}x${HEIGHT} at $X,$Y on $screen, depth $visual; menu title '$title';" \
  "artwork shown (red - blue/red down it: $ramp)"
