#!/bin/sh
# Draws the menu bar glyph: a broadcast sign (a rounded frame whose left side is an arc, a dot,
# two arcs radiating left from it), white on transparent, the picture in the alpha channel only.
# Drawn at four times the size and scaled down for smooth edges. Needs ImageMagick 6.
# Usage: make-menu-bar-glyph.sh [output.png]   (default: vlm-menu-bar.png beside this script)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/vlm-menu-bar.png}
im=/usr/bin/convert
# Scratch files stay inside the repository's ignored cache folder.
cache="$here/../../../.cache"
mkdir -p "$cache"
work=$(mktemp -d "$cache/menu-bar-glyph.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Coordinates at 176 x 176 (4 x 44).
frame="M 64,28 L 144,28 Q 160,28 160,44 L 160,132 Q 160,148 144,148 L 64,148 A 80,80 0 0 1 64,28 Z"
inner="M 90.55,106 A 28,28 0 0 1 90.55,70"
outer="M 72.17,121.42 A 52,52 0 0 1 72.17,54.58"

"$im" -size 176x176 xc:black \
  -fill none -stroke white -strokewidth 12 -draw "path '$frame'" \
  -strokewidth 10 -draw "stroke-linecap round path '$inner'" \
  -draw "stroke-linecap round path '$outer'" \
  -stroke none -fill white -draw "circle 112,88 112,98" \
  -filter Lanczos -resize 44x44 -colorspace gray "$work/mask.png"

"$im" -size 44x44 xc:white "$work/mask.png" -alpha off -compose CopyOpacity -composite \
  -strip -define png:color-type=6 -define png:bit-depth=8 "$out"
