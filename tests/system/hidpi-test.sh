#!/usr/bin/env bash
# System test: the player at GDK_SCALE=1 and 2 while playing. At scale 2 the window keeps its
# logical size (its X11 size is twice 720 x 496) and the page is drawn at the screen's density:
# the waveform canvas backs its layout size twice over, so the waveform keeps detail a
# half-density canvas stretched to the same size cannot hold (see waveform_detail).
# Usage: hidpi-test.sh BUILD_DIR [SHOT_DIR]   (inside tests/session/system-session.sh with a screen of
# at least 1600 x 1100, VLM_SESSION_COMPOSITOR=1; SHOT_DIR keeps the two window screenshots)
set -euo pipefail
build="$1" shots="${2:-$VLM_SESSION_DIR}"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../session/player-session.sh"
source "$here/sound-session.sh"
mkdir -p "$shots"

geometry() { eval "$(xdotool getwindowgeometry --shell "$window")"; }

# The waveform's band in the full view, in logical pixels of the window: below the artist,
# above the quality pills, nothing else drawn there.
band_x=348 band_y=236 band_w=320 band_h=50

# waveform_detail PNG SCALE: how much of the waveform band is lost when it is halved and doubled
# again (root-mean-square difference, 0..1). A canvas backed at half the density is already
# such a doubled image and loses almost nothing; one backed at full density loses its finest
# detail.
waveform_detail() {
  local crop="$VLM_SESSION_DIR/band-$2.png"
  convert "$1" -crop $((band_w * $2))x$((band_h * $2))+$((band_x * $2))+$((band_y * $2)) +repage \
    -colorspace Gray "$crop"
  convert "$crop" -filter Box -resize 50% -filter Triangle -resize 200% "$crop.halved.png"
  # compare exits 1 when the images differ, which they do.
  { compare -metric RMSE "$crop" "$crop.halved.png" null: 2>&1 || true; } | sed 's/.*(\(.*\))/\1/'
}

# shoot SCALE: starts the player at that scale, plays, checks the window's size and saves the
# window as SHOT_DIR/hidpi-scale-SCALE.png.
shoot() {
  local scale="$1"
  GDK_SCALE="$scale" start_driven_player "$build"
  wait_for_tray
  wait_for_page
  start_recording
  "$here/tray-menu.sh" click Play
  wait_for_tray_entry Stop 40 || fail "scale $scale: the tray never read Stop"
  # The sound that reaches the sink has passed the analyser: the waveform moves.
  wait_for_sound 30 >/dev/null || fail "scale $scale: no sound within 30 s"
  geometry
  [ "$WIDTH" = $((720 * scale)) ] && [ "$HEIGHT" = $((496 * scale)) ] ||
    fail "scale $scale: the window is ${WIDTH}x$HEIGHT on X11, not $((720 * scale))x$((496 * scale))"
  xdotool mousemove $((X + WIDTH + 20)) $((Y + HEIGHT + 20))
  sleep 0.5
  geometry
  import -window root -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage "$shots/hidpi-scale-$scale.png"
  kill "$recorder"; wait "$recorder" 2>/dev/null || true
  stop_player
  trap - EXIT
}

shoot 1
shoot 2
native=$(waveform_detail "$shots/hidpi-scale-2.png" 2)
# The same band from scale 1, stretched to scale 2's size: what a canvas left at one backing
# pixel per layout pixel would show there.
convert "$shots/hidpi-scale-1.png" -filter Triangle -resize 200% "$VLM_SESSION_DIR/stretched.png"
stretched=$(waveform_detail "$VLM_SESSION_DIR/stretched.png" 2)
echo "waveform band detail: scale 2 $native, scale 1 stretched $stretched"
# Measured: about 0.042 against 0.017 (docs/notes/hidpi.md).
awk -v n="$native" -v s="$stretched" 'BEGIN { exit !(n > 1.6 * s) }' ||
  fail "the waveform at scale 2 holds no more detail ($native) than a stretched scale-1 canvas ($stretched)"
echo "PASS: 720x496 at scale 1, 1440x992 at scale 2; waveform detail $native against $stretched stretched"
