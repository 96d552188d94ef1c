#!/usr/bin/env bash
# Plays the demo station's live HLS in the real player with WebKitGTK's native HLS on or off,
# records the sound card, and prints: tray "Play" -> first sound, every silence, CPU of the
# process tree shown and hidden, and the recovery from a playlist 404, segment 404s and a
# station restart (each fault lasts 15 s).
# Usage: bench/shell/hls-path-trial.sh BUILD_DIR native|hlsjs [PLAY_SECONDS]
# Opens ports: run it inside its own network namespace.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:?usage: hls-path-trial.sh BUILD_DIR native|hlsjs [PLAY_SECONDS]}" && pwd)"
mode="${2:?native or hlsjs}"
seconds="${3:-130}"
case "$mode" in native) hls=1 ;; hlsjs) hls=0 ;; *) echo "mode: native or hlsjs" >&2; exit 2 ;; esac

source "$root/bench/lib/session.sh"
bench_session_alone "$build" "hls-trial-$mode" bash -c '
  set -euo pipefail
  root="$1"; build="$2"; hls="$3"; seconds="$4"
  here="$root/tests/session"; source "$here/player-session.sh"
  source "$root/bench/lib/session.sh"
  dir="$VLM_SESSION_DIR"
  start_trial_station() { start_station "$build" "$dir/ports" "$dir/station.log" --control-port 47444; }
  control() { curl -sf -X "$1" --data-binary "" "http://127.0.0.1:47444$2" >/dev/null; }
  now() { date +%s.%N; }
  start_trial_station
  # GStreamer logs its HLS demuxer only when the native path runs: proof of which path played.
  WEBKIT_GST_ENABLE_HLS_SUPPORT=$hls GST_DEBUG="hlsdemux:4" GST_DEBUG_FILE="$dir/gst.log" \
    start_player "$build"
  trap "kill \$player \$station_pid \$recorder 2>/dev/null || true" EXIT
  wait_for_main_window
  wait_for_tray
  sleep 3
  recorder_start=$(now)
  parec -d vlm_null.monitor --format=s16le --rate=44100 --channels=1 --raw >"$dir/monitor.raw" & recorder=$!
  sleep 1
  pressed=$(now)
  "$here/tray-menu.sh" click Play

  ticks() { local t=0 p; for p in $player $(pgrep -P $player); do t=$((t + $(awk "{print \$14 + \$15}" /proc/$p/stat))); done; echo $t; }
  cpu() { local a b; a=$(ticks); sleep "$2"; b=$(ticks); printf "cpu %-7s %5.1f %% of a core\n" "$1" "$(echo "($b - $a) * 100 / $(getconf CLK_TCK) / $2" | bc -l)"; }
  sleep 10
  cpu shown 10
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + 35)) $((Y + 31)) click 1   # the close button hides the window
  sleep 2
  cpu hidden 10
  events=("level-at-72%=$(now)")
  sleep 4
  "$here/tray-menu.sh" click 25%; events+=("level-at-25%=$(now)")
  sleep 4
  "$here/tray-menu.sh" click Mute; events+=("level-muted=$(now)")
  sleep 4
  "$here/tray-menu.sh" click 75%
  sleep $((seconds > 44 ? seconds - 44 : 0))
  echo "tray after ${seconds}s: $("$here/tray-menu.sh" | tr "\n" "|")"

  control PUT "/routes?path=/hls/radio_velmora/live.m3u8&status=404"; sleep 15; control POST /reset
  events+=("playlist-404-ends=$(now)")
  sleep 20
  control POST /hls/fail; sleep 15; control POST /reset; events+=("hls-404-ends=$(now)")
  sleep 20
  kill $station_pid; wait $station_pid 2>/dev/null || true; sleep 15; start_trial_station; events+=("station-back=$(now)")
  sleep 25
  echo "tray at the end: $("$here/tray-menu.sh" | tr "\n" "|")"
  echo "native HLS demuxer log lines: $(cat "$dir/gst.log" 2>/dev/null | grep -c hlsdemux || true)"
  kill $recorder; wait $recorder 2>/dev/null || true
  node "$root/bench/shell/sound-timeline.mjs" "$dir/monitor.raw" "$recorder_start" "$pressed" "${events[@]}"
' _ "$root" "$build" "$hls" "$seconds"
