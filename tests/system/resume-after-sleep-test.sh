#!/usr/bin/env bash
# System test: after the machine wakes, a stream that should play comes back at once, and a
# stopped one stays stopped. A private system bus carries a stand-in login manager that sends
# PrepareForSleep(false) on request. The silence a suspend leaves behind is made by freezing
# the station's live playlist: the player drains its buffer and waits on a playlist that no
# longer moves, which its own checks only notice seconds later. A fresh connection plays the
# frozen window at once, so the sound must be back at the null sink within 2 s of the signal.
# Before that, the player runs without a login manager and says so in one line.
# Usage: resume-after-sleep-test.sh BUILD_DIR  (inside tests/session/system-session.sh, demo station
# running)
set -euo pipefail
build="$1"
source "$(dirname "$0")/../session/player-session.sh"
source "$here/sound-session.sh"

# What a wake-up is for the listener: the stream audible again within this bound. Waiting for
# the player to notice the silence by itself takes several seconds (the output check's limit
# alone is 5 s), so this is what tells the resume apart from the player's own recovery.
resume_limit_s=2

bus_dir="$VLM_SESSION_DIR/system-bus"
mkdir -p "$bus_dir"
cat >"$bus_dir/system.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$bus_dir/socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_requested_reply="true" send_type="method_return"/>
    <allow send_requested_reply="true" send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow receive_type="signal"/>
    <allow send_destination="org.freedesktop.DBus"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$bus_dir/system.conf" --nofork --print-address=3 \
  3>"$bus_dir/address" 2>>"$bus_dir/bus.log" &
bus=$!
stand_in=""
stop_bus() {
  [ -n "$stand_in" ] && kill "$stand_in" 2>/dev/null || true
  kill "$bus" 2>/dev/null || true
}
for _ in $(seq 1 100); do [ -s "$bus_dir/address" ] && break; sleep 0.05; done
[ -s "$bus_dir/address" ] || fail "the private system bus did not start"
DBUS_SYSTEM_BUS_ADDRESS="$(head -n 1 "$bus_dir/address")"
export DBUS_SYSTEM_BUS_ADDRESS

# start_player sets an exit trap of its own: the bus and the stand-in are added to it.
eval "player_session_$(declare -f start_player)"
start_player() {
  player_session_start_player "$@"
  # shellcheck disable=SC2064
  trap "$(trap -p EXIT | sed -e "s/^trap -- '//" -e "s/' EXIT$//"); stop_bus" EXIT
}
trap stop_bus EXIT

# 1. A system bus without a login manager: the player runs, with one line saying so.
start_player "$build"
wait_for_main_window
wait_for_tray
notice="will not resume by itself after suspend"
for _ in $(seq 1 100); do grep -q "$notice" "$VLM_SESSION_DIR/player.out" && break; sleep 0.1; done
lines=$(grep -c "$notice" "$VLM_SESSION_DIR/player.out" || true)
[ "$lines" = 1 ] || fail "expected one line about the missing login manager, found $lines"
kill "$player"
wait "$player" 2>/dev/null || true

# 2. With the login manager.
/usr/bin/python3 "$(dirname "$0")/login1-stand-in.py" >"$bus_dir/stand-in.out" 2>&1 &
stand_in=$!
for _ in $(seq 1 100); do grep -qx ready "$bus_dir/stand-in.out" && break; sleep 0.05; done
grep -qx ready "$bus_dir/stand-in.out" || fail "the stand-in login manager did not start"

start_playing "$build"
if grep -q "$notice" "$VLM_SESSION_DIR/player.out"; then
  fail "the player did not follow the login manager: $(grep "$notice" "$VLM_SESSION_DIR/player.out")"
fi

station POST /hls/freeze
took=$(wait_for_silence 40) || fail "the sound never stopped on a frozen playlist"
mark=$(recording_mark)
kill -USR1 "$stand_in"
wait_for_sound 15 >/dev/null || fail "no sound within 15 s of the wake-up"
onset=$(tail -c +$((mark + 1)) "$recording" | node "$here/measure-sound.mjs" --onset -)
echo "silent ${took} s after the freeze; sound back ${onset} s after the wake-up"
[ "$onset" != none ] && awk -v s="$onset" -v l="$resume_limit_s" 'BEGIN { exit !(s <= l) }' ||
  fail "the sound came back ${onset} s after the wake-up, more than ${resume_limit_s} s"
station POST /reset

# 3. Stopped: the wake-up plays nothing.
tray_click Stop
wait_for_tray_entry Play 20 || fail "the tray never read Play after Stop"
wait_for_silence 20 >/dev/null || fail "the sound did not stop"
mark=$(recording_mark)
kill -USR1 "$stand_in"
# Nothing to wait for: a reconnect would be heard within the bound above, so a few seconds
# of silence after the signal show that none started.
sleep $((resume_limit_s + 3))
read -r db loud frequency < <(level_since "$mark")
awk -v l="$loud" 'BEGIN { exit !(l == 0) }' ||
  fail "the wake-up played a stopped stream (loud share $loud, $frequency Hz)"
"$here/tray-menu.sh" | grep -qx Play || fail "the tray reads Stop after a wake-up while stopped"
echo "PASS: the stream came back ${onset} s after the wake-up; a stopped one stayed silent"
