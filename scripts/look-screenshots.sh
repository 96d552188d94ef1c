#!/usr/bin/env bash
# Screenshots of the real player window in a throw-away desktop with a compositor, so the
# panel's transparent corners show the desktop behind them: full view idle and playing (a
# Japanese and an emoji title), every section, and the compact view.
# Usage: scripts/look-screenshots.sh [BUILD_DIR] [OUT_DIR]   (default OUT_DIR: BUILD_DIR/screenshots/host)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
out="${2:-$build/screenshots/host}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
rm -rf "$build/look-session"

VLM_SESSION_COMPOSITOR=1 exec "$root/tests/session/system-session.sh" "$build/look-session" -- \
  "$root/tests/session/with-demo-station.sh" "$build" bash -c '
  set -euo pipefail
  build="$1"; out="$2"; menu="$3"
  player=""
  trap "[ -n \"\$player\" ] && kill \$player 2>/dev/null || true" EXIT

  now_playing() {   # title artist: the station announces this track from now on
    local body
    body=$(printf "{\"now_playing\":{\"song\":{\"id\":\"look-%s\",\"title\":\"%s\",\"artist\":\"%s\",\"art\":\"https://127.0.0.1:47443/art/4.png\"},\"duration\":600,\"elapsed\":10}}" "$1" "$1" "$2")
    curl -s -f -X PUT --data-binary "$body" \
      "$VLM_STATION_CONTROL/routes?path=/api/nowplaying/1&status=200" >/dev/null
  }
  start() {
    "$build/bin/radio-velmora-player" >"$out/player.log" 2>&1 & player=$!
    window=""
    while [ -z "$window" ]; do
      window=$(xdotool search --onlyvisible --name "^Radio Velmora$" 2>/dev/null | head -n 1 || true)
      sleep 0.2
    done
    sleep 5
  }
  stop() { kill $player; wait $player 2>/dev/null || true; player=""; }
  geometry() { eval "$(xdotool getwindowgeometry --shell "$window")"; }
  click() { geometry; xdotool mousemove $((X + $1)) $((Y + $2)) click 1; }
  park() { geometry; xdotool mousemove $((X + WIDTH + 40)) $((Y + HEIGHT + 40)); }
  # The desktop around the window, so the corners show what lies behind them.
  shot() {
    park; sleep 0.6; geometry
    import -window root -crop $((WIDTH + 48))x$((HEIGHT + 48))+$((X - 24))+$((Y - 24)) +repage "$out/$1.png"
    echo "$out/$1.png"
  }
  play() {
    geometry; click $((WIDTH / 2)) $((HEIGHT - 56))
    until "$menu" 2>/dev/null | grep -qx Stop; do sleep 0.2; done
    sleep 3
  }

  now_playing "夜明けのラジオ・ヴェルモラ" "東京アンバー楽団"
  start
  shot full-idle
  play
  shot full-playing-japanese
  click 652 440   # like the track, so the likes section has a row
  for section in "schedule 193" "support 275" "saturday-mix 371" "records 483" "likes 565"; do
    set -- $section
    click "$2" 32; sleep 1.2
    shot "section-$1"
  done
  stop

  now_playing "Golden Hour Session 🌅✨" "Velmora Ensemble 🎧"
  start
  play
  shot full-playing-emoji
  click $((WIDTH - 43)) 31   # the mode button
  sleep 2
  shot compact-playing
  stop
' _ "$build" "$out" "$root/tests/session/tray-menu.sh"
