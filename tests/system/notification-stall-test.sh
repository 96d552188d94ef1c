#!/usr/bin/env bash
# System test: a notification daemon that takes the player's Notify and never answers holds
# up nothing. While the first track's announcement waits on it, the tray menu (GetLayout), a
# window command (the media controls' Raise: show and focus the main window) and a bridge
# round trip (the tray's Stop -> the page stops and reports -> the entry reads "Play") each
# answer at once. The Notify carries the artist escaped as body markup and the title as sent.
# Usage: notification-stall-test.sh BUILD_DIR SERVICE TIMER
#   (inside tests/session/system-session.sh with VLM_SESSION_NOTIFICATIONS=none and
#   with-demo-station.sh; SERVICE is vlm_silent_notification_service, TIMER vlm_dbus_timer)
set -euo pipefail
build="$1"
service_program="$2"
timer="$3"
source "$(dirname "$0")/../session/player-session.sh"
source "$here/silent-notifications.sh"

# The bound on each answer. This is not a speed target: a player whose main loop waits on the
# daemon answers nothing for the whole Notify time-out (3 s here, 25 s with a blocking client),
# so 200 ms only tells "answered while the Notify was pending" from "frozen", with room for a
# loaded machine.
bound_ms=200
# The player gives up on the Notify after 3 s; measuring later than that would prove nothing.
answer_limit_ms=3000

artist='Tom & Jerry <a href="https://example.test/">link</a>'
title='Harbour <Lights> & Co'
escaped_artist='Tom &amp; Jerry &lt;a href=&quot;https://example.test/&quot;&gt;link&lt;/a&gt;'

record="$VLM_SESSION_DIR/notifications"
start_silent_notifications "$service_program" "$record"
monitor_log="$VLM_SESSION_DIR/notify-monitor.log"
dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" \
  >"$monitor_log" 2>&1 &
monitor=$!
put_track_on_air "$build" vlm-notify-markup "$artist" "$title"

start_player "$build"
trap 'kill $player 2>/dev/null || true; wait $player 2>/dev/null || true; kill $monitor $notifications 2>/dev/null || true' EXIT
wait_for_main_window
wait_for_tray
wait_for_page
read -r tray menu entry < <("$here/tray-menu.sh" locate Play)
layout=(com.canonical.dbusmenu GetLayout "(0, -1, @as [])")
mpris=(org.mpris.MediaPlayer2.radiovelmora /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2)

# Play: the first track that plays is announced, and the announcement waits on the daemon.
"$here/tray-menu.sh" click Play
announced_at=$(wait_for_announcement "$record")
timings=$("$timer" \
  wait "$tray" "$menu" "${layout[@]}" "'label': <'Stop'>" \
  call "$tray" "$menu" "${layout[@]}" \
  call "${mpris[@]}" Raise "()" \
  call "$tray" "$menu" com.canonical.dbusmenu Event "($entry, 'clicked', <int32 0>, uint32 0)" \
  wait "$tray" "$menu" "${layout[@]}" "'label': <'Play'>") ||
  fail "a call to the player failed while the announcement waited"
measured_at=$(awk '{ printf "%d\n", $1 * 1000 }' /proc/uptime)
echo "$timings" | paste -sd' ' | sed 's/^/timings (ms): /'

mapfile -t lines <<<"$timings"
check() {  # LINE_INDEX WHAT
  local ms
  ms=$(awk '{ print $NF }' <<<"${lines[$1]}")
  awk -v ms="$ms" -v bound="$bound_ms" 'BEGIN { exit !(ms <= bound) }' ||
    fail "$2 took $ms ms while the announcement waited on the daemon"
}
# The page reports "playing" to the menu in the same breath as it posts the announcement.
check 0 "the page's report that it plays"
check 1 "the tray menu (GetLayout)"
check 2 "the window's Raise"
# Stop's click and the page's report back to the menu, together.
bridge_ms=$(awk '{ s += $NF } END { print s }' <<<"${lines[3]}
${lines[4]}")
awk -v ms="$bridge_ms" -v bound="$bound_ms" 'BEGIN { exit !(ms <= bound) }' ||
  fail "the tray's Stop took $bridge_ms ms to come back from the page as \"Play\""
[ $((measured_at - announced_at)) -lt $answer_limit_ms ] ||
  fail "measured $((measured_at - announced_at)) ms after the Notify, past its time-out: inconclusive"

# What the daemon was sent: the title as plain text, the artist escaped as markup.
IFS=$'\t' read -r app summary body <"$record"
[ "$app" = "Radio Velmora" ] || fail "the notification came from '$app'"
[ "$summary" = "$title" ] || fail "the summary was '$summary'"
[ "$body" = "$escaped_artist" ] || fail "the body was '$body'"
grep -qF "string \"$escaped_artist\"" "$monitor_log" ||
  fail "dbus-monitor saw no Notify with the escaped artist: $(cat "$monitor_log")"
grep -qF "string \"$title\"" "$monitor_log" || fail "dbus-monitor saw no Notify with the title"
[ "$(wc -l <"$record")" = 1 ] || fail "the track was announced $(wc -l <"$record") times"
kill -0 "$player" 2>/dev/null || fail "the player ended"
echo "PASS: tray, window and bridge answered while the Notify waited; the artist went out escaped"
