#!/usr/bin/env bash
# System test: a listener who starts the stream in menu-bar-only mode and opens the window
# later. The analysis graph is built at the start even though nobody can see the page (routing
# a playing stream into a graph later cut the sound for up to a second), so the waveform is
# live as soon as the window opens and the sound goes on without a break at the same level.
# The tray's volume steps still hold afterwards. (Showing and hiding the window every second
# while playing is bench/playback/show-hide-check.sh: it stalls the stream today.)
# Usage: live-waveform-later-test.sh BUILD_DIR   (inside scripts/system-session.sh, demo station running)
set -euo pipefail
build="$1"
# The page writes each start's steps, "graph built" among them, to its console.
export VLM_PAGE_CONSOLE=1
source "$(dirname "$0")/player-session.sh"
source "$here/sound-session.sh"

map_state() { xwininfo -id "$window" | awk '/Map State:/ {print $3}'; }
wait_for_map_state() {
  for _ in $(seq 1 100); do [ "$(map_state)" = "$1" ] && return 0; sleep 0.1; done
  fail "the window never became $1"
}
graphs_built() { grep -c "live stream start: graph built" "$VLM_SESSION_DIR/player.out" || true; }
# level_over SECONDS: "<median dBFS> <loud share>" of the next SECONDS recorded.
level_over() {
  local mark db loud
  mark=$(recording_mark)
  sleep "$1"
  read -r db loud _ < <(level_since "$mark")
  echo "$db $loud"
}
# farthest_second_since MARK REFERENCE: the largest distance in dB of any whole second recorded
# since MARK from REFERENCE (a jump at the switch shows here even when the median hides it).
farthest_second_since() {
  local slice="$VLM_SESSION_DIR/slice.raw" from=$(($1 - $1 % 2))
  tail -c +$((from + 1)) "$recording" >"$slice"
  node "$here/measure-sound.mjs" --seconds "$slice" |
    awk -v r="$2" '{ d = $2 - r; if (d < 0) d = -d; if (d > m) m = d } END { printf "%.1f", m }'
}
near() { awk -v a="$1" -v b="$2" -v d="$3" 'BEGIN { x = a - b; exit !(x <= d && x >= -d) }'; }

start_player "$build"
wait_for_main_window
wait_for_tray
wait_for_page
tray_click "Menu Bar Only Mode"
wait_for_map_state IsUnMapped

start_recording
tray_click Play
wait_for_tray_entry Stop 60 || fail "the tray never read Stop after Play"
wait_for_sound 30 >/dev/null || fail "no sound within 30 s of the tray reading Stop"
read -r hidden_db hidden_loud < <(level_over 4)
[ "$(graphs_built)" = 1 ] || fail "the analysis graph was not built at the start"

# The window opens while the stream plays: the same graph, the same level, no break.
mark=$(recording_mark)
tray_click "Open Player"
wait_for_map_state IsViewable
sleep 2
[ "$(graphs_built)" = 1 ] || fail "opening the window built the analysis graph again"
read -r switch_db switch_loud _ < <(level_since "$mark")
switch_farthest=$(farthest_second_since "$mark" "$hidden_db")
read -r shown_db shown_loud < <(level_over 4)
echo "hidden: $hidden_db dBFS ($hidden_loud loud), as the window opened: $switch_db dBFS" \
  "($switch_loud loud, no second more than $switch_farthest dB away), shown: $shown_db dBFS" \
  "($shown_loud loud)"
awk -v l="$hidden_loud" 'BEGIN { exit !(l >= 0.9) }' || fail "the stream was not heard while hidden"
near "$shown_db" "$hidden_db" 1 || fail "the level moved when the window opened ($hidden_db -> $shown_db dBFS)"
near "$switch_db" "$hidden_db" 1 || fail "the level jumped as the window opened ($switch_db dBFS)"
near "$switch_farthest" 0 2 || fail "a second as the window opened was $switch_farthest dB off the level"
awk -v l="$switch_loud" 'BEGIN { exit !(l >= 0.9) }' || fail "the sound broke off as the window opened"

# The tray's volume steps on the graph's gain: 25 % is 20*log10(0.25/0.72) = -9.2 dB.
tray_click 25%
sleep 1
read -r quarter_db _ < <(level_over 3)
tray_click Mute
sleep 1
read -r muted_db _ < <(level_over 3)
echo "25 %: $quarter_db dBFS, muted: $muted_db dBFS"
awk -v a="$shown_db" -v b="$quarter_db" 'BEGIN { d = b - a; exit !(d < -7.7 && d > -10.7) }' ||
  fail "25 % is not 9.2 dB below 72 % ($shown_db -> $quarter_db dBFS)"
awk -v l="$muted_db" 'BEGIN { exit !(l < -70) }' || fail "not silent when muted ($muted_db dBFS)"
echo "PASS: the window opened on a live graph at the same level; the volume steps hold"
