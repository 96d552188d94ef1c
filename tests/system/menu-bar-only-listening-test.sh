#!/usr/bin/env bash
# System test: a listener who starts the stream in menu-bar-only mode and opens the window
# later. While hidden the stream must be heard throughout; opening the window makes the waveform
# follow the audio, the level at the sound card stays where it was (no step, no gap at the
# moment the page comes into view), and the tray's volume steps still hold. The station's clock
# keeps the demo loop's wrap (a discontinuity, whose own dropout docs/notes/live-stream-engine.md
# tells of) out of the run: play starts just after one, the next comes about 40 s later. Levels
# are read on the sink's left channel (start_recording left).
# Usage: menu-bar-only-listening-test.sh BUILD_DIR   (inside tests/session/system-session.sh,
# demo station running)
set -euo pipefail
build="$1"
# The page writes each start's steps, "graph built" among them, to its console.
export VLM_PAGE_CONSOLE=1
source "$(dirname "$0")/../session/player-session.sh"
source "$here/sound-session.sh"
trap 'echo "FAIL: menu-bar-only-listening-test.sh line $LINENO: $BASH_COMMAND" >&2' ERR

map_state() { xwininfo -id "$window" | awk '/Map State:/ {print $3}'; }
wait_for_map_state() {
  for _ in $(seq 1 100); do [ "$(map_state)" = "$1" ] && return 0; sleep 0.1; done
  fail "the window never became $1"
}
graphs_built() { grep -c "live stream start: graph built" "$VLM_SESSION_DIR/player.out" || true; }
# slice FROM SECONDS NAME: SECONDS of the recording from byte FROM into NAME.raw, once recorded.
slice() {
  local from=$(($1 - $1 % 2)) file="$VLM_SESSION_DIR/$3.raw"
  wait_for_recorded "$from" "$2"
  # The recording grows meanwhile: tail may outlive head, and its SIGPIPE is no failure.
  { tail -c +$((from + 1)) "$recording" || true; } | head -c $(($2 * bytes_per_second)) >"$file"
  echo "$file"
}
# level_of FILE: "<median dBFS> <loud share>" of its quarter seconds.
level_of() { node "$here/measure-sound.mjs" "$1" | cut -d' ' -f1-2; }
# farthest_second FILE REFERENCE: the largest distance in dB of any whole second of FILE from
# REFERENCE (a short step at the switch shows here even when the median hides it).
farthest_second() {
  node "$here/measure-sound.mjs" --seconds "$1" |
    awk -v r="$2" '{ d = $2 - r; if (d < 0) d = -d; if (d > m) m = d } END { printf "%.1f", m }'
}
near() { awk -v a="$1" -v b="$2" -v d="$3" 'BEGIN { x = a - b; exit !(x <= d && x >= -d) }'; }
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }
volume() {
  tray_click "$1"
  page wait-attribute 'input[type=range]' aria-valuetext "$2" ||
    fail "the slider did not follow the tray's $1"
}

start_driven_player "$build"
wait_for_tray
wait_for_page
tray_click "Menu Bar Only Mode"
wait_for_map_state IsUnMapped

start_recording left
place_newest "$build" "$build/demo-media" 9
tray_click Play
wait_for_tray_entry Stop 60 || fail "the tray never read Stop after Play"
wait_for_sound 30 >/dev/null || fail "no sound within 30 s of the tray reading Stop"
sound_mark=$(recording_mark)

# Hidden, 15 s from the sound's start. A loaded machine's own dropouts (up to a few seconds,
# docs/notes/playback-cost.md) are allowed; a stream that stops is not.
hidden_seconds=15
hidden=$(slice "$sound_mark" "$hidden_seconds" hidden)
read -r hidden_db hidden_loud < <(level_of "$hidden")
hidden_gap=$(node "$here/measure-sound.mjs" --gaps "$hidden" | cut -d" " -f1)
echo "hidden $hidden_seconds s: $hidden_db dBFS, $hidden_loud loud, longest gap $hidden_gap ms," \
  "graphs built: $(graphs_built)"
[ "$hidden_gap" -le 4000 ] || fail "the sound broke off for $hidden_gap ms while hidden"
at_least "$hidden_db" -40 || fail "no sound while hidden ($hidden_db dBFS)"

# The window opens while the stream plays: the line follows the audio, the level stays.
mark=$(recording_mark)
opened=$SECONDS
tray_click "Open Player"
wait_for_map_state IsViewable
page --within 20 wait-attribute .waveform data-motion audio ||
  fail "the waveform does not follow the audio after the window opened"
echo "the waveform follows the audio $((SECONDS - opened)) s after the window opened;" \
  "graphs built: $(graphs_built)"
switch=$(slice "$mark" 6 switch)
read -r switch_db switch_loud < <(level_of "$switch")
switch_farthest=$(farthest_second "$switch" "$hidden_db")
switch_gap=$(node "$here/measure-sound.mjs" --gaps "$switch" | cut -d" " -f1)
read -r shown_db shown_loud < <(level_of "$(slice "$(recording_mark)" 4 shown)")
# The stream itself across the opening: the demo tune's place in its one-second cycle, from the
# 4 s before the window opened to the last 4 s heard since, tells audio skipped or heard twice.
before=$((mark - 4 * bytes_per_second))
around=$(slice "$before" $((($(recording_mark) - before) / bytes_per_second)) around)
skip_ms=$(node "$here/measure-sound.mjs" --skip "$around" 4)
echo "the stream moved by $skip_ms ms beyond the time passed, across the opening"
echo "across the switch: $switch_db dBFS, $switch_loud loud, longest gap $switch_gap ms, no" \
  "second more than $switch_farthest dB off; shown: $shown_db dBFS, $shown_loud loud"
near "$switch_db" "$hidden_db" 1 || fail "the level jumped across the switch ($hidden_db -> $switch_db dBFS)"
near "$shown_db" "$hidden_db" 1 || fail "the level moved when the window opened ($hidden_db -> $shown_db dBFS)"
near "$switch_farthest" 0 2 || fail "a second across the switch was $switch_farthest dB off the level"
# Audio lost at the opening (a graph built late drops what the output had queued, about 900 ms)
# shows here; a loaded machine's short dropouts stay below it.
[ "$switch_gap" -le 500 ] || fail "the sound broke off for $switch_gap ms when the window opened"
[ "$skip_ms" != none ] && [ "${skip_ms#-}" -le 400 ] ||
  fail "the stream jumped by $skip_ms ms when the window opened"

# The tray's volume steps, on whatever carries the volume now: 25 % is
# 20*log10(0.25/0.72) = -9.2 dB below 72 %, and Mute is silence.
volume 25% 25%
read -r quarter_db _ < <(level_of "$(slice $(($(recording_mark) + bytes_per_second)) 3 quarter)")
volume Mute 0%
read -r muted_db _ < <(level_of "$(slice $(($(recording_mark) + bytes_per_second)) 3 muted)")
echo "25 %: $quarter_db dBFS, muted: $muted_db dBFS"
awk -v a="$shown_db" -v b="$quarter_db" 'BEGIN { d = b - a; exit !(d < -7.7 && d > -10.7) }' ||
  fail "25 % is not 9.2 dB below 72 % ($shown_db -> $quarter_db dBFS)"
awk -v l="$muted_db" 'BEGIN { exit !(l < -70) }' || fail "not silent when muted ($muted_db dBFS)"
echo "PASS: heard while hidden; the waveform came with the window at the same level; the volume steps hold"
