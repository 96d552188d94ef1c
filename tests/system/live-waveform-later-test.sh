#!/usr/bin/env bash
# System test: a listener who starts the stream in menu-bar-only mode and opens the window
# later. Nobody can see the page at first, so it plays without its analysis graph; opening the
# window builds the graph (the waveform goes live) and the sound goes on at the same level.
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
# farthest_second_since MARK REFERENCE: the largest distance in dB of any whole second recorded since
# MARK from REFERENCE (a jump at the switch shows here even when the median hides it).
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
[ "$(graphs_built)" = 0 ] || fail "the analysis graph was built while the window was hidden"

# The window opens while the stream plays: the graph comes, the level stays.
mark=$(recording_mark)
tray_click "Open Player"
wait_for_map_state IsViewable
for _ in $(seq 1 100); do [ "$(graphs_built)" != 0 ] && break; sleep 0.2; done
[ "$(graphs_built)" = 1 ] || fail "opening the window did not build the analysis graph once"
sleep 1
read -r switch_db switch_loud _ < <(level_since "$mark")
switch_farthest=$(farthest_second_since "$mark" "$hidden_db")
read -r shown_db shown_loud < <(level_over 4)
echo "hidden: $hidden_db dBFS ($hidden_loud loud), across the switch: $switch_db dBFS" \
  "($switch_loud loud, no second more than $switch_farthest dB away), shown: $shown_db dBFS" \
  "($shown_loud loud)"
awk -v l="$hidden_loud" 'BEGIN { exit !(l >= 0.9) }' || fail "the stream was not heard while hidden"
near "$shown_db" "$hidden_db" 1 || fail "the level moved when the graph came ($hidden_db -> $shown_db dBFS)"
near "$switch_db" "$hidden_db" 1 || fail "the level jumped across the switch ($switch_db dBFS)"
near "$switch_farthest" 0 2 || fail "a second across the switch was $switch_farthest dB off the level"
awk -v l="$switch_loud" 'BEGIN { exit !(l >= 0.9) }' || fail "the sound broke off at the switch"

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
# farthest_second_since MARK REFERENCE: the largest distance in dB of any whole second recorded since
# MARK from REFERENCE (a jump at the switch shows here even when the median hides it).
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
[ "$(graphs_built)" = 0 ] || fail "the analysis graph was built while the window was hidden"

# The window opens while the stream plays: the graph comes, the level stays.
mark=$(recording_mark)
tray_click "Open Player"
wait_for_map_state IsViewable
for _ in $(seq 1 100); do [ "$(graphs_built)" != 0 ] && break; sleep 0.2; done
[ "$(graphs_built)" = 1 ] || fail "opening the window did not build the analysis graph once"
sleep 1
read -r switch_db switch_loud _ < <(level_since "$mark")
switch_farthest=$(farthest_second_since "$mark" "$hidden_db")
read -r shown_db shown_loud < <(level_over 4)
echo "hidden: $hidden_db dBFS ($hidden_loud loud), across the switch: $switch_db dBFS" \
  "($switch_loud loud, no second more than $switch_farthest dB away), shown: $shown_db dBFS" \
  "($shown_loud loud)"
awk -v l="$hidden_loud" 'BEGIN { exit !(l >= 0.9) }' || fail "the stream was not heard while hidden"
near "$shown_db" "$hidden_db" 1 || fail "the level moved when the graph came ($hidden_db -> $shown_db dBFS)"
near "$switch_db" "$hidden_db" 1 || fail "the level jumped across the switch ($switch_db dBFS)"
near "$switch_farthest" 0 2 || fail "a second across the switch was $switch_farthest dB off the level"
awk -v l="$switch_loud" 'BEGIN { exit !(l >= 0.9) }' || fail "the sound broke off at the switch"

# Shown and hidden every second: the sound goes on at the same level, on the same graph.
mark=$(recording_mark)
for _ in 1 2 3; do
  tray_click "Menu Bar Only Mode"
  sleep 1
  tray_click "Menu Bar Only Mode"
  sleep 1
done
read -r flap_db flap_loud _ < <(level_since "$mark")
echo "shown and hidden every second: $flap_db dBFS ($flap_loud loud)"
near "$flap_db" "$hidden_db" 1 || fail "the level moved while the window came and went ($flap_db dBFS)"
awk -v l="$flap_loud" 'BEGIN { exit !(l >= 0.9) }' || fail "the sound broke off while the window came and went"
[ "$(graphs_built)" = 1 ] || fail "the graph was built again while the same stream played"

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
echo "PASS: the graph came with the window, at the same level; the volume steps hold"
