#!/usr/bin/env bash
# Launches the real player COUNT times; each launch must register its tray item with the
# session's watcher, and each must end with status 0 and nothing on standard error when it
# quits while requests to the station are still under way (now playing, likes and the update
# feed never answer; the update check starts 1.8 s after the page). Quits alternate between the tray menu's "Quit" and Ctrl+Q in the window.
# Usage: quit-test.sh BUILD_DIR [COUNT]   (inside tests/session/system-session.sh, with-demo-station.sh)
set -euo pipefail
build="$1"
count="${2:-3}"
source "$(dirname "$0")/../session/player-session.sh"
control() { curl -sSf -X "$1" --data-binary "" "$VLM_STATION_CONTROL$2" >/dev/null; }
control PUT "/routes?path=/api/nowplaying/1&hang=1"
control PUT "/routes?path=/wp-json/vlm-like/v1/likes&hang=1"
control PUT "/routes?path=/vlm-player/update.json&hang=1"

out="${VLM_SESSION_DIR:-/tmp}/player.out"
unregistered=0
renewed=0
failed=0
for i in $(seq 1 "$count"); do
  start_player "$build"
  if ! (wait_for_tray) 2>/dev/null; then
    unregistered=$((unregistered + 1))
    kill "$player" 2>/dev/null || true
    wait "$player" 2>/dev/null || true
    echo "launch $i: the tray item never registered; standard error:" >&2
    cat "$out" >&2
    continue
  fi
  # Quit at a different moment each time, while the page's first requests hang (from 2 s on,
  # the update check's too).
  sleep "$((RANDOM % 3)).$((RANDOM % 10))"
  if [ $((i % 2)) = 1 ]; then
    "$here/tray-menu.sh" click Quit || true
  else
    wait_for_main_window
    xdotool windowactivate --sync "$window" key --clearmodifiers ctrl+q || true
  fi
  code=0
  for _ in $(seq 1 150); do kill -0 "$player" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$player" 2>/dev/null; then
    echo "launch $i: still running 15 s after the quit" >&2
    kill -9 "$player" 2>/dev/null || true
    code=137
  fi
  wait "$player" 2>/dev/null || code=$?
  # The web process reports loads that the quit cut off as an internal error of its own
  # (two lines); that notice is WebKit's, not a fault of the player, and is not counted.
  # Nor is an item that missed the tray host at first and was made again (the indicator
  # library's critical, then the player's notice): those launches are counted apart. The
  # session has no system bus, so the player's one notice that it cannot hear the machine
  # wake up is expected too.
  renewal='The menu bar item did not reach the tray host; making it again.'
  grep -qxF "$renewal" "$out" && renewed=$((renewed + 1))
  grep -v -e '^ERROR: WebKit encountered an internal error. This is a WebKit bug.$' \
    -e 'WebLoaderStrategy::internallyFailedLoadTimerFired()$' -e '^$' -e "^$renewal\$" \
    -e '^VLM playback will not resume by itself after suspend: ' \
    -e "GLib-GIO-CRITICAL .*g_dbus_proxy_new: assertion 'G_IS_DBUS_CONNECTION (connection)' failed" \
    "$out" >"$out.unexpected" || true
  if [ "$code" != 0 ] || [ -s "$out.unexpected" ]; then
    failed=$((failed + 1))
    echo "launch $i: exit status $code; standard error:" >&2
    cat "$out" >&2
  fi
done
echo "launches: $count; tray item unregistered: $unregistered; made again after missing the" \
  "tray host: $renewed; unclean exits: $failed"
[ "$unregistered" = 0 ] && [ "$failed" = 0 ] || fail "see above"
echo "PASS"
