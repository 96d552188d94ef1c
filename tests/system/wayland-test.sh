#!/usr/bin/env bash
# System test: the real player on a Wayland desktop (sway, headless, no X server at all):
# the window shows, starts without a GTK critical or warning of its own, a drag from an empty
# spot moves it and a drag on a control does not, the tray item registers and exports its
# menu, a click on the play button makes the station's tone come out of the sound card, the
# desktop's notification daemon takes the playing track's announcement and, when the station
# moves on, the new track's, and the tray's mode entries resize, hide and show the window.
# With no-tray-host the desktop has no tray host: the player says so once on standard error
# and runs on without one (there is no status icon to fall back to on Wayland), plays and
# announces the track.
# Usage: wayland-test.sh BUILD_DIR [no-tray-host]
#        (inside tests/session/wayland-session.sh, with-demo-station.sh)
set -euo pipefail
build="$1"
mode="${2:-}"
source "$(dirname "$0")/../session/player-session.sh"
source "$here/sound-session.sh"
fail() {
  grim "$VLM_SESSION_DIR/failure.png" 2>/dev/null || true
  echo "FAIL: $* (screen: $VLM_SESSION_DIR/failure.png, player: $VLM_SESSION_DIR/player.out)" >&2
  exit 1
}
[ -n "${WAYLAND_DISPLAY:-}" ] && [ -z "${DISPLAY:-}" ] || fail "not inside a Wayland-only session"

# The player's window as the compositor sees it: "X Y WIDTH HEIGHT", empty until it is shown.
window_rect() {
  swaymsg -t get_tree | node -e '
    let text = "";
    process.stdin.on("data", (c) => (text += c)).on("end", () => {
      const find = (node) => {
        if (node.app_id === "example.radiovelmora.player" && node.visible) return node;
        for (const child of [...(node.nodes ?? []), ...(node.floating_nodes ?? [])]) {
          const found = find(child);
          if (found) return found;
        }
        return null;
      };
      const window = find(JSON.parse(text));
      if (window) console.log(window.rect.x, window.rect.y, window.rect.width, window.rect.height);
    });'
}
# pointer STEP...: the desktop's mouse (see wayland-pointer.py); a press is always preceded by
# a rest at its spot, as a hand would, since the page learns where the pointer is from motion.
pointer() { python3 "$(dirname "$0")/wayland-pointer.py" 1280 800 "$@"; }
# drag FROM_X FROM_Y: presses there (window coordinates), moves 80 x 50 in steps, releases;
# prints how far the window went.
drag() {
  local x0 y0 x1 y1 _w _h steps=()
  read -r x0 y0 _w _h < <(window_rect)
  for step in 1 2 3 4 5 6 7 8; do
    steps+=(move $((x0 + $1 + step * 10)) $((y0 + $2 + step * 50 / 8)) wait 40)
  done
  pointer move $((x0 + $1 - 20)) $((y0 + $2)) wait 150 move $((x0 + $1)) $((y0 + $2)) wait 150 \
    press wait 400 "${steps[@]}" wait 150 release
  for _ in $(seq 1 20); do
    read -r x1 y1 _w _h < <(window_rect)
    [ "$x1" != "$x0" ] && break
    sleep 0.1
  done
  echo $((x1 - x0)) $((y1 - y0))
}

# Announcements: every Notify on the session bus and the daemon's answers, as dbus-monitor
# sees them; `announcements` lists those the daemon answered (notifications-answered.py).
notify_log="$VLM_SESSION_DIR/notify-monitor.log"
announcements() { python3 "$(dirname "$0")/notifications-answered.py" "$notify_log"; }
# wait_for_notification SUMMARY BODY SECONDS: until the daemon answered a Notify from the player
# with that heading and (markup) text.
wait_for_notification() {
  local expected deadline=$((SECONDS + $3))
  expected=$(printf 'Radio Velmora\t%s\t%s' "$1" "$2")
  while [ $SECONDS -lt $deadline ]; do
    announcements | grep -qxF "$expected" && return 0
    sleep 0.2
  done
  fail "the notification daemon never took '$1' / '$2'; it took: $(announcements | tr '\t\n' '|;')"
}
gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
  --method org.freedesktop.DBus.NameHasOwner org.freedesktop.Notifications | grep -q true ||
  fail "the Wayland session has no notification daemon"
dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" \
  "type='method_return',sender='org.freedesktop.Notifications'" >"$notify_log" 2>&1 &
monitor=$!
# It watches once the bus has taken its name back, which it gives up to become a monitor.
for _ in $(seq 1 100); do grep -q "member=NameLost" "$notify_log" && break; sleep 0.05; done
grep -q "member=NameLost" "$notify_log" || fail "dbus-monitor did not start: $(cat "$notify_log")"
# The station's tracks are pinned, so what each announcement says is known to the letter:
# heading the title as sent, text the artist as body markup.
put_track_on_air "$build" vlm-wayland-first "Élodie Marchetti" "Café Ñandú — Été à Zürich"

started=$SECONDS
start_player "$build"
on_exit "kill $monitor 2>/dev/null || true"
for _ in $(seq 1 300); do [ -n "$(window_rect)" ] && break; sleep 0.1; done
[ -n "$(window_rect)" ] || fail "no window of the player on the Wayland desktop"
if [ "$mode" = no-tray-host ]; then
  for _ in $(seq 1 100); do grep -q "No tray host" "$VLM_SESSION_DIR/player.out" && break; sleep 0.1; done
  [ "$(grep -c "No tray host" "$VLM_SESSION_DIR/player.out")" = 1 ] ||
    fail "without a tray host the player did not say so exactly once"
  sleep 2 # the page's first paint and now playing, which nothing outside can see without a tray
  echo "window shown without a tray host $((SECONDS - started)) s after start"
else
  wait_for_tray
  wait_for_page
  echo "window shown, tray item registered and page ready $((SECONDS - started)) s after start"
fi
if grep -E "example\.radiovelmora\.player:[0-9]+\): [A-Za-z-]+-(CRITICAL|WARNING)" \
  "$VLM_SESSION_DIR/player.out"; then
  fail "the player reported a GTK or GLib problem on Wayland"
fi

read -r dx dy < <(drag 24 200)
[ "$dx" -ge 60 ] && [ "$dx" -le 100 ] && [ "$dy" -ge 30 ] && [ "$dy" -le 70 ] ||
  fail "a drag from an empty spot moved the window by $dx,$dy instead of about 80,50"
read -r _x _y width height < <(window_rect)
read -r dx dy < <(drag 150 $((height - 56)))
[ "$dx" = 0 ] && [ "$dy" = 0 ] || fail "a drag on the volume slider moved the window by $dx,$dy"
echo "an empty spot drags the window, the volume slider does not"

start_recording left
read -r x y width height < <(window_rect)
pointer move $((x + width / 2 - 20)) $((y + height - 56)) wait 150 \
  move $((x + width / 2)) $((y + height - 56)) wait 150 press wait 80 release
if [ "$mode" != no-tray-host ]; then
  wait_for_tray_entry Stop 60 || fail "the tray never read Stop after clicking play"
fi
took=$(wait_for_sound 30) || fail "no sound within 30 s of clicking play"
mark=$(recording_mark)
sleep 4
read -r db loud frequency < <(level_since "$mark")
is_tone "$frequency" || fail "the sound is not the station's tone ($frequency Hz)"
echo "the station plays on Wayland ($frequency Hz, loud share $loud, sound after ${took} s)"
# The track on air when play was pressed is announced, with or without a tray host; then the
# station moves on to another, which the player learns at its next look at now playing and
# announces in turn.
wait_for_notification "Café Ñandú — Été à Zürich" "Élodie Marchetti" 20
if [ "$mode" = no-tray-host ]; then
  echo "PASS: no tray host on Wayland: one line, no critical, plays, announces the track"
  exit 0
fi
put_track_on_air "$build" vlm-wayland-next 'Tom & Jerry <Trio>' "夜明けのリズム (Dawn Rhythm)"

# The modes from the tray: Mini Mode shrinks the window to its compact size; Menu Bar Only
# Mode takes it off the desktop; Open Player brings it back.
expect_rect() {  # WIDTH HEIGHT WHAT, or "" "" WHAT for no window
  local rect
  for _ in $(seq 1 100); do
    rect=$(window_rect)
    if [ -z "$1" ]; then [ -z "$rect" ] && return 0; else
      read -r _x _y width height <<<"$rect"
      [ "${width:-}" = "$1" ] && [ "${height:-}" = "$2" ] && return 0
    fi
    sleep 0.1
  done
  fail "$3: the window is '${rect:-gone}'"
}
tray_click "Mini Mode"
expect_rect 460 142 "Mini Mode"
tray_click "Menu Bar Only Mode"
expect_rect "" "" "Menu Bar Only Mode"
tray_click "Open Player"
for _ in $(seq 1 100); do [ -n "$(window_rect)" ] && break; sleep 0.1; done
[ -n "$(window_rect)" ] || fail "Open Player did not bring the window back"
echo "Mini Mode, Menu Bar Only Mode and Open Player resize, hide and show the window"

wait_for_notification "夜明けのリズム (Dawn Rhythm)" "Tom &amp; Jerry &lt;Trio&gt;" 60
[ "$(announcements | wc -l)" = 2 ] ||
  fail "expected two announcements, the daemon took: $(announcements | tr '\t\n' '|;')"
echo "the notification daemon took the playing track's announcement and the next track's"
echo "PASS: on Wayland the window shows, drags, plays, announces tracks, and follows Mini Mode, Menu Bar Only Mode and Open Player"
