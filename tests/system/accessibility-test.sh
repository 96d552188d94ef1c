#!/usr/bin/env bash
# System test: the real player as a screen reader and a keyboard meet it. Through AT-SPI, every
# control of the full view and of each section has a name, the navigation says which section
# is open, the volume reads as a percentage and each like as its delivery status; then the
# keyboard alone: Tab reaches the volume (the arrow keys move it) and Play, and Space on Play
# makes the station heard at the null sink.
# Usage: accessibility-test.sh BUILD_DIR  (inside tests/session/system-session.sh, demo station
# running)
set -euo pipefail
build="$1"
source "$(dirname "$0")/../session/player-session.sh"
source "$here/sound-session.sh"

# The session turns the accessibility bridge off for every other test; the player needs it.
unset NO_AT_BRIDGE GTK_A11Y
read_page() { /usr/bin/python3 "$(dirname "$0")/read-accessibility.py" "$1" "$player" "${@:2}"; }

start_player "$build"
wait_for_main_window
wait_for_tray
wait_for_page

# check_named WHAT: every control on screen has a name; prints how many there are.
check_named() {
  local listed unnamed
  listed=$(read_page controls) || fail "$1: AT-SPI did not answer"
  [ -n "$listed" ] || fail "$1: no controls reached through AT-SPI"
  unnamed=$(jq -c 'select(.name == "")' <<<"$listed")
  [ -z "$unnamed" ] || fail "$1: controls without a name: $unnamed"
  wc -l <<<"$listed"
}

# has_control NAME [JQ_TEST]: whether a control named NAME is on screen (and passes the test).
has_control() {
  read_page controls 2>/dev/null |
    jq -s -e --arg n "$1" "any(.[] | select(.name == \$n); ${2:-true})" >/dev/null
}

# wait_for_control NAME JQ_TEST: waits until the control NAME passes the jq test.
wait_for_control() {
  local deadline=$((SECONDS + 20))
  while [ $SECONDS -lt $deadline ]; do
    has_control "$1" "$2" && return 0
    sleep 0.2
  done
  return 1
}

# control NAME: the control NAME as AT-SPI reads it, for messages.
control() { read_page controls | jq -c --arg n "$1" 'select(.name == $n)'; }

count=$(check_named "full view")
for name in Close Minimize Zoom "Switch to compact mode" Volume "Play live radio" "Add favorite"; do
  has_control "$name" ||
    fail "full view: no control named '$name' among: $(read_page controls | jq -r .name | paste -sd,)"
done
has_control Volume '.value == "72%"' || fail "the volume does not read 72%: $(control Volume)"
echo "full view: $count controls, all named"
# The track the page reported is announced politely.
announced=$(read_page live)
case "$announced" in "Now playing: "*" by "*) ;; *) fail "no now-playing announcement: '$announced'" ;; esac
echo "announced: $announced"

# A like, so the likes section has a row to describe.
read_page press "Add favorite"
wait_for_control "Remove favorite" true || fail "the like button never turned into Remove favorite"

for section in SCHEDULE SUPPORT "SATURDAY MIX" "VLM RECORDS" LIKES; do
  read_page press "$section"
  wait_for_control "$section" '.states | index("pressed")' ||
    fail "$section: its navigation button never read as pressed"
  # The previous section's button lets go of the state.
  pressed=$(read_page controls | jq -r 'select(.states | index("pressed")) | .name')
  [ "$pressed" = "$section" ] || fail "$section: pressed navigation buttons: $pressed"
  count=$(check_named "$section")
  echo "$section: $count controls, all named"
done
description=$(read_page items | jq -r .description | grep -xE 'synced|pending|local|failed' |
  head -n 1 || true)
[ -n "$description" ] || fail "the like has no delivery description: $(read_page items)"
echo "the like is described as '$description'"
read_page press LIKES
wait_for_control LIKES '(.states | index("pressed")) == null' || fail "LIKES never closed"

# The keyboard alone from here: focus the window and Tab through the page.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
# tab_to NAME: presses Tab until the control NAME has the focus (at most 30 presses).
tab_to() {
  local presses focused
  for presses in $(seq 1 30); do
    xdotool key Tab
    focused=$(read_page focused)
    [ "$focused" = "$1" ] && return 0
  done
  fail "30 presses of Tab never reached '$1' (last focus: '$focused')"
}
tab_to Volume
xdotool key Right Right Right
wait_for_control Volume '.value == "75%"' ||
  fail "the arrow keys did not move the volume: $(control Volume)"
tab_to "Play live radio"
start_recording
xdotool key space
wait_for_tray_entry Stop 60 || fail "Space on Play did not start the stream (the tray reads Play)"
took=$(wait_for_sound 30) || fail "no sound within 30 s of Space on Play"
echo "PASS: every control named; Tab reached Play and Space made sound in ${took} s"
