# Shared by the hung-notification-daemon system test and benchmark (source it after
# player-session.sh, inside tests/session/system-session.sh with VLM_SESSION_NOTIFICATIONS=none
# and with-demo-station.sh). Defines: start_silent_notifications, wait_for_announcement.

# start_silent_notifications PROGRAM RECORD_FILE: runs the never-answering notification service
# (vlm_silent_notification_service) as $notifications until the caller ends.
start_silent_notifications() {
  [ "${VLM_SESSION_NOTIFICATIONS:-}" = none ] || fail "run with VLM_SESSION_NOTIFICATIONS=none"
  rm -f "$2"
  "$1" "$2" &
  notifications=$!
  for _ in $(seq 1 100); do
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner org.freedesktop.Notifications 2>/dev/null |
      grep -q true && return 0
    kill -0 "$notifications" 2>/dev/null || fail "the stand-in notification service ended"
    sleep 0.05
  done
  fail "the stand-in notification service never took its name"
}

# wait_for_announcement RECORD_FILE: until the player's Notify reached the service; prints the
# monotonic time (ms) at which it was seen.
wait_for_announcement() {
  for _ in $(seq 1 800); do
    if [ -s "$1" ]; then
      awk '{ printf "%d\n", $1 * 1000 }' /proc/uptime
      return 0
    fi
    sleep 0.05
  done
  fail "the player never announced the track"
}
