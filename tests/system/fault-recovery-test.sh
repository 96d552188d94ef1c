#!/usr/bin/env bash
# System test: the player comes back from station faults by itself. While the live stream
# plays, each fault named is put on the demo station until the sound at the null sink stops
# (or at most 40 s), then lifted; the sound must return within 40 s, stay, and the tray must
# read "Stop".
#   playlist-404     the live playlist answers 404
#   frozen-playlist  the live playlist stops moving
#   segment-404      every segment answers 404 while the playlist moves on
#   station-restart  the station goes away for 3 s and starts again
# Usage: fault-recovery-test.sh BUILD_DIR FAULT...  (inside tests/session/system-session.sh, demo
# station running)
set -euo pipefail
build="$1"; shift
source "$(dirname "$0")/../session/player-session.sh"
source "$here/sound-session.sh"

start_playing "$build" driven

for fault in "$@"; do
  sleep 3 # the fault comes while the stream has been playing a while
  case "$fault" in
    playlist-404) station PUT "/routes?path=/hls/radio_velmora/live.m3u8&status=404" ;;
    frozen-playlist) station POST /hls/freeze ;;
    segment-404) station POST /hls/fail-segments ;;
    station-restart) restart_station "$build" 3 ;;
    *) fail "unknown fault '$fault'" ;;
  esac
  if [ "$fault" = station-restart ]; then
    silent="the station was away for 3 s"
  elif took=$(wait_for_silence 40); then
    sleep 3 # the fault lasts on past the silence
    silent="silent after ${took} s, tray: $("$here/tray-menu.sh" | grep -xE 'Play|Stop')"
    station POST /reset
  else
    silent="played through 40 s of it"
    station POST /reset
  fi
  took=$(wait_for_sound 40) || fail "$fault: no sound within 40 s of the fault's end ($silent)"
  mark=$(recording_mark)
  wait_for_recorded "$mark" 4
  read -r db loud frequency < <(level_since "$mark")
  awk -v l="$loud" 'BEGIN { exit !(l >= 0.5) }' ||
    fail "$fault: the sound came back but did not stay (loud share $loud over 4 s)"
  is_tone "$frequency" || fail "$fault: the sound is not the station's tone ($frequency Hz)"
  "$here/tray-menu.sh" | grep -qx Stop || fail "$fault: sound plays but the tray reads Play"
  echo "$fault: $silent; sound back ${took} s after the fault ended ($frequency Hz, $db dBFS)"
done
echo "PASS: the player came back from: $*"
