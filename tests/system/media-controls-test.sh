#!/usr/bin/env bash
# System test: the desktop's media controls (MPRIS on the session bus, driven with gdbus) and
# the Ctrl+Space key drive the real player. PlayPause makes the station's tone come out of the
# null sink; Volume 0.25 checks "25%" in the tray menu; Metadata follows a track change and
# PropertiesChanged announces it; Ctrl+Space in the focused window toggles playback; Quit ends
# the program with status 0.
# Usage: media-controls-test.sh BUILD_DIR   (inside tests/session/system-session.sh, demo station running)
set -euo pipefail
build="$1"
source "$(dirname "$0")/../session/player-session.sh"
source "$here/sound-session.sh"

mpris=org.mpris.MediaPlayer2.radiovelmora
path=/org/mpris/MediaPlayer2
get() {  # INTERFACE PROPERTY
  gdbus call --session --dest $mpris --object-path $path \
    --method org.freedesktop.DBus.Properties.Get "$1" "$2"
}
player_get() { get org.mpris.MediaPlayer2.Player "$1"; }
call() { gdbus call --session --dest $mpris --object-path $path --method "$1" >/dev/null; }
wait_for() {  # DESCRIPTION COMMAND...: retries COMMAND for up to 30 s
  local what="$1"; shift
  for _ in $(seq 1 150); do "$@" >/dev/null 2>&1 && return 0; sleep 0.2; done
  fail "$what"
}
status_is() { player_get PlaybackStatus | grep -q "'$1'"; }
tray_reads() { "$here/tray-menu.sh" | grep -qx "$1"; }
tray_checks() { [ "$("$here/tray-menu.sh" checked | grep -E '^(Mute|[0-9]+%)$')" = "$1" ]; }
title_of() { grep -oP "'xesam:title': <(?:'\K[^']*|\"\K[^\"]*)" <<<"$1"; }

start_player "$build"
wait_for_main_window
wait_for_tray
wait_for "the player never published $mpris" player_get PlaybackStatus

monitor_log="$VLM_SESSION_DIR/properties-changed.log"
dbus-monitor --session "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',path='$path'" >"$monitor_log" 2>&1 &
monitor=$!
trap 'kill $monitor $player 2>/dev/null || true; wait $player 2>/dev/null || true' EXIT
start_recording left

get org.mpris.MediaPlayer2 Identity | grep -q "'Radio Velmora'" || fail "Identity is not Radio Velmora"
get org.mpris.MediaPlayer2 DesktopEntry | grep -q "'example.radiovelmora.player'" ||
  fail "DesktopEntry is $(get org.mpris.MediaPlayer2 DesktopEntry)"
for flag in CanSeek CanGoNext CanGoPrevious; do
  player_get $flag | grep -q false || fail "$flag is not false"
done
status_is Stopped || fail "a fresh player is not Stopped: $(player_get PlaybackStatus)"
wait_for_page  # the page runs and listens to the host's events

# PlayPause starts the stream: the page reports, the controls and the tray follow, sound comes out.
call org.mpris.MediaPlayer2.Player.PlayPause
wait_for "PlaybackStatus never became Playing" status_is Playing
wait_for "the tray never read Stop" tray_reads Stop
wait_for_sound 30 >/dev/null || fail "PlayPause: no sound on the sound card within 30 s"
mark=$(recording_mark)
wait_for_recorded "$mark" 4
read -r _ loud frequency < <(level_since "$mark")
awk -v l="$loud" -v f="$frequency" 'BEGIN { exit !(l >= 0.5 && ((f > 425 && f < 455) || (f > 640 && f < 680))) }' ||
  fail "PlayPause: no station tone on the sound card (loud share $loud, $frequency Hz)"
# Play while playing changes nothing.
call org.mpris.MediaPlayer2.Player.Play
sleep 1
status_is Playing || fail "Play while playing stopped the stream"

# Volume 0.25 reaches the page, which reports back: the tray checks "25%" and Volume reads 0.25.
gdbus call --session --dest $mpris --object-path $path \
  --method org.freedesktop.DBus.Properties.Set org.mpris.MediaPlayer2.Player Volume '<0.25>' >/dev/null
wait_for "the tray never checked 25% alone" tray_checks "25%"
player_get Volume | grep -q "<0.25>" || fail "Volume reads $(player_get Volume)"

# The demo station changes track every few seconds: the Metadata follows, announced by a signal.
first=$(title_of "$(player_get Metadata)")
[ -n "$first" ] || fail "Metadata has no title: $(player_get Metadata)"
changed() { local now; now=$(title_of "$(player_get Metadata)"); [ -n "$now" ] && [ "$now" != "$first" ]; }
wait_for "Metadata kept the title '$first'" changed
second=$(title_of "$(player_get Metadata)")
player_get Metadata | grep -q "'mpris:trackid': <objectpath '/" || fail "Metadata has no track id"
player_get Metadata | grep -q "'xesam:artist': <\['" || fail "Metadata has no artist list"
wait_for "no PropertiesChanged carried the title '$second'" grep -qF "$second" "$monitor_log"
grep -q '"PlaybackStatus"' "$monitor_log" || fail "no PropertiesChanged for PlaybackStatus"
grep -q '"Volume"' "$monitor_log" || fail "no PropertiesChanged for Volume"

# Pause stops the live stream; Pause again changes nothing.
call org.mpris.MediaPlayer2.Player.Pause
wait_for "Pause did not stop the stream" status_is Stopped
call org.mpris.MediaPlayer2.Player.Pause
sleep 1
status_is Stopped || fail "Pause while stopped started the stream"

# Ctrl+Space in the focused player window toggles playback, as the tray's "Play" shows.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key ctrl+space
wait_for "Ctrl+Space did not start the stream" status_is Playing
xdotool key ctrl+space
wait_for "Ctrl+Space did not stop the stream" status_is Stopped

# Quit ends the program at once with status 0.
call org.mpris.MediaPlayer2.Quit
for _ in $(seq 1 100); do kill -0 $player 2>/dev/null || break; sleep 0.1; done
set +e; wait $player; status=$?; set -e
[ "$status" = 0 ] || fail "Quit ended with status $status"
echo "PASS: MPRIS PlayPause plays ($frequency Hz), Volume 0.25 checks 25%, Metadata '$first' -> '$second', Ctrl+Space toggles, Quit exits 0"
