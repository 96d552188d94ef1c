#!/usr/bin/env bash
# Runs the player against the bundled demo station. With no display it runs in a throw-away
# Xvfb session for VLM_DEMO_SECONDS (default 20), presses play, and saves a screenshot to
# build/demo-screenshot.png. VLM_DEMO_UPDATE=1 makes the station offer a signed 0.1.5 build
# (installing it needs an installed copy; from the build folder it ends in the error line).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
# Only what runs here: the player (with the page) and the demo station; the tests wait for
# scripts/test.sh.
VLM_BUILD_TARGETS="radio-velmora-player vlm-demo-station" bash scripts/build.sh
build="$PWD/${VLM_BUILD_DIR:-build}"

station_args=()
if [ "${VLM_DEMO_UPDATE:-0}" = 1 ]; then
  bash demo-station/update/make-demo-update.sh "$build" "$build/demo-update" >/dev/null
  station_args=(--updates "$build/demo-update")
fi
source demo-station/start-station.sh
: >"$build/demo-station.log"
start_station "$build" "$build/demo-station.ports" "$build/demo-station.log" "${station_args[@]}"
trap 'kill $station_pid 2>/dev/null || true; wait $station_pid 2>/dev/null || true' EXIT

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$build/bin/radio-velmora-player"
else
  seconds="${VLM_DEMO_SECONDS:-20}"
  VLM_SESSION_COMPOSITOR=1 scripts/system-session.sh "$build/demo-session" -- bash -c '
    "$0/bin/radio-velmora-player" & player=$!
    sleep 6
    # Press play: the primary control sits in the middle of the control bar.
    window=""
    while [ -z "$window" ]; do
      window=$(xdotool search --onlyvisible --name "^Radio Velmora$" 2>/dev/null | head -n 1 || true)
      sleep 0.2
    done
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 56)) click 1
    sleep $(($1 - 6))
    # The window with a margin of the desktop, whose grey shows through the rounded corners.
    xdotool mousemove $((X + WIDTH + 40)) $((Y + HEIGHT + 40))
    sleep 0.5
    import -window root -crop $((WIDTH + 48))x$((HEIGHT + 48))+$((X - 24))+$((Y - 24)) +repage \
      "$0/demo-screenshot.png"
    echo "Screenshot: $0/demo-screenshot.png"
    kill $player; wait $player 2>/dev/null || true' "$build" "$seconds"
fi
