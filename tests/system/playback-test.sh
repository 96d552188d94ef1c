#!/usr/bin/env bash
# System test: pressing play in the real window makes sound come out, with the page's web
# process inside its sandbox and its media framework started by the extension before the press.
# The page shows it is live and offers Stop, the tray menu reads "Stop", and the station's live
# HLS tone (440 Hz; the MP3 fallback is 660 Hz) is found in a recording of the null sink's
# monitor. The host loads no GL driver, and a title too long for its line scrolls at 30 frames a
# second.
# Usage: playback-test.sh BUILD_DIR   (inside tests/session/system-session.sh, demo station running)
set -euo pipefail
build="$1"
source "$(dirname "$0")/../session/player-session.sh"
source "$here/sound-session.sh"

# A title too long for its line is on air, so the title scrolls.
put_track_on_air "$build" marquee-check "Lumen Drift" \
  "A Very Long Title For A Slow Deep House Journey Across The Harbour At Dawn"
start_driven_player "$build"
wait_for_tray
expect_web_sandbox "$build" "$player"
# The web process extensions, found beside the program and inside the sandbox, are loaded; one
# has started the media framework before any press: the sound server's plug-in is loaded already.
web=$(web_process_pid "$player")
for extension in vlm-media-warmup vlm-script-heap-collector; do
  grep -q "/$extension\.so\$" "/proc/$web/maps" || fail "the web process did not load $extension"
done
for _ in $(seq 1 300); do
  grep -q '/libgstpulseaudio\.so$' "/proc/$web/maps" && break
  sleep 0.1
done
grep -q '/libgstpulseaudio\.so$' "/proc/$web/maps" ||
  fail "the media framework had not started 30 s after the window showed, before any press"
# The host draws only in software, so no GL driver is loaded into it; the web process, which
# cannot start without EGL, still has the user's own environment and plays below.
if grep -qE '_dri\.so$|/libLLVM' "/proc/$player/maps"; then
  fail "the host process loaded a GL driver"
fi
start_recording left
page click .primary-control "Play live radio" || fail "no play button in the window"
page --within 60 wait .primary-control "Stop current audio" ||
  fail "the play button never turned into Stop"
page --within 60 wait .live-pill LIVE || fail "the status never read LIVE: $(page texts .live-pill)"
wait_for_tray_entry Stop 60 || fail "the tray never read Stop after pressing play"
wait_for_sound 30 >/dev/null || fail "no sound on the sound card within 30 s of the tray reading Stop"

# The scrolling title asks for 30 frames a second, which the host lets the page choose.
page --within 30 wait ".track-copy.is-very-long-title" || fail "the long title was never shown"
# (The page sets the rate when the animation starts, at the next rendering update.)
for _ in $(seq 1 20); do
  marquee=$(page animations ".track-copy h1 > span")
  [ "$marquee" = "title-marquee 30" ] && break
  sleep 0.25
done
echo "title animations: $marquee"
[ "$marquee" = "title-marquee 30" ] || fail "the title marquee does not run at 30 frames a second"

# Four seconds of what plays, to tell the tone from noise.
mark=$(recording_mark)
wait_for_recorded "$mark" 4
read -r db loud frequency < <(level_since "$mark")
echo "level $db dBFS, loud share $loud, median frequency $frequency Hz"
awk -v l="$loud" 'BEGIN { exit !(l >= 0.5) }' || fail "mostly silence on the sound card (loud share $loud)"
awk -v f="$frequency" 'BEGIN { exit !((f > 425 && f < 455) || (f > 640 && f < 680)) }' ||
  fail "the sound is not the station's tone ($frequency Hz)"
echo "PASS: the station plays through the sound card ($frequency Hz, loud share $loud)"
