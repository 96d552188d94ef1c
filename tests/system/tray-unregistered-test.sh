#!/usr/bin/env bash
# System test: the menu bar item that never shows.
#   refused, unanswered: a tray host runs but refuses the item's registration, or never answers
#     it. The player keeps running, says so once on standard error, and its window does not
#     hide (close button, "Menu Bar Only Mode"): the item would be the only way back.
#   no-host: no tray host at all. The item falls back to a status icon, which cannot be
#     checked; the close button hides the window and a second launch brings it back.
# Each ends with Ctrl+Q in the window and status 0.
# Usage: tray-unregistered-test.sh BUILD_DIR MODE WATCHER
#   (inside tests/session/system-session.sh with VLM_SESSION_TRAY_HOST=none; WATCHER is the
#   vlm_refusing_tray_watcher program)
set -euo pipefail
build="$1"
mode="$2"
watcher_program="$3"
source "$(dirname "$0")/../session/player-session.sh"

[ "${VLM_SESSION_TRAY_HOST:-}" = none ] || fail "run with VLM_SESSION_TRAY_HOST=none"
map_state() { xwininfo -id "$window" | awk '/Map State:/ {print $3}'; }
# stays_shown WHAT: the window is still shown a while after WHAT asked to hide it (after the
# player said that it keeps the window, when it says so).
stays_shown() {
  local deadline=$((SECONDS + 10))
  if [ "$1" = "the close button" ]; then
    until grep -q "menu bar item is not shown" "$VLM_SESSION_DIR/player.out"; do
      [ $SECONDS -lt $deadline ] || fail "the player never said why the window stays open"
      sleep 0.1
    done
  else
    sleep 2 # a hide would have shown by now
  fi
  [ "$(map_state)" = IsViewable ] || fail "$1 hid the window while the item cannot be seen"
  kill -0 "$player" 2>/dev/null || fail "$1 ended the program"
}
click_close() { press .traffic.red || fail "no close button in the header"; }
quit_with_keys() {
  xdotool windowactivate --sync "$window" key --clearmodifiers ctrl+q
  for _ in $(seq 1 100); do kill -0 "$player" 2>/dev/null || break; sleep 0.1; done
  set +e; wait "$player"; status=$?; set -e
  player=""
  stop_player
  trap - EXIT
  [ "$status" = 0 ] || fail "Ctrl+Q ended with status $status"
}

attempts="$VLM_SESSION_DIR/registrations"
rm -f "$attempts"
case "$mode" in
  refused | unanswered)
    flag=""
    [ "$mode" = unanswered ] && flag=--silent
    "$watcher_program" $flag "$attempts" &
    watcher=$!
    for _ in $(seq 1 100); do
      gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner org.kde.StatusNotifierWatcher 2>/dev/null |
        grep -q true && break
      sleep 0.05
    done
    ;;
  no-host) ;;
  *) fail "unknown mode $mode" ;;
esac

start_driven_player "$build"
# The watcher goes when the test ends, after the player.
[ -n "${watcher:-}" ] && trap 'stop_player; kill $watcher' EXIT

if [ "$mode" = no-host ]; then
  click_close
  for _ in $(seq 1 100); do [ "$(map_state)" = IsUnMapped ] && break; sleep 0.1; done
  [ "$(map_state)" = IsUnMapped ] || fail "close did not hide the window without a tray host"
  kill -0 "$player" || fail "close ended the program"
  timeout 30 "$build/bin/radio-velmora-player" >"$VLM_SESSION_DIR/second.out" 2>&1 ||
    fail "the second launch failed: $(cat "$VLM_SESSION_DIR/second.out")"
  for _ in $(seq 1 100); do [ "$(map_state)" = IsViewable ] && break; sleep 0.1; done
  [ "$(map_state)" = IsViewable ] || fail "the second launch did not show the hidden window"
  quit_with_keys
  echo "PASS: without a tray host the close button hides the window and a second launch shows it"
  exit 0
fi

for _ in $(seq 1 100); do [ -s "$attempts" ] && break; sleep 0.1; done
[ -s "$attempts" ] || fail "the item never asked the tray host to take it"
item=$(tail -n 1 "$attempts")
# The page is up once its report has reached the item's menu.
for _ in $(seq 1 300); do
  title=$(VLM_TRAY_ITEM="$item" "$here/tray-menu.sh" 2>/dev/null | head -n 1 || true)
  case "$title" in "Now Playing: "*) [ "$title" != "Now Playing: Radio Velmora" ] && break ;; esac
  sleep 0.1
done
case "$title" in "Now Playing: Radio Velmora" | "") fail "the page never reported to the menu" ;; esac

click_close
stays_shown "the close button"
VLM_TRAY_ITEM="$item" "$here/tray-menu.sh" click "Menu Bar Only Mode"
stays_shown "Menu Bar Only Mode"
quit_with_keys
kill "$watcher"

out="$VLM_SESSION_DIR/player.out"
said=$(grep -c "menu bar item is not shown" "$out" || true)
[ "$said" = 1 ] || { cat "$out" >&2; fail "the player said $said times that its item is not shown"; }
echo "PASS ($mode): the window stayed shown, the player said why once and quit with 0"
