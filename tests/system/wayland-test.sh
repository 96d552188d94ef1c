#!/usr/bin/env bash
# System test: the real player on a Wayland desktop (sway, headless, no X server at all):
# the window shows, starts without a GTK critical or warning of its own, a drag from an empty
# spot moves it and a drag on a control does not, the tray item registers and exports its
# menu, and a click on the play button makes the station's tone come out of the sound card.
# Usage: wayland-test.sh BUILD_DIR   (inside scripts/wayland-session.sh, with-demo-station.sh)
set -euo pipefail
build="$1"
source "$(dirname "$0")/player-session.sh"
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
pointer() { swaymsg -q seat - cursor "$@"; }
# drag FROM_X FROM_Y: presses there (window coordinates), moves 80 x 50 in steps, releases;
# prints how far the window went.
drag() {
  local x0 y0 x1 y1 _w _h
  read -r x0 y0 _w _h < <(window_rect)
  pointer set $((x0 + $1)) $((y0 + $2))
  pointer press button1
  for step in 1 2 3 4 5 6 7 8; do
    pointer move 10 "$((step % 2 == 0 ? 7 : 6))"
    sleep 0.05
  done
  pointer release button1
  sleep 0.5
  read -r x1 y1 _w _h < <(window_rect)
  echo $((x1 - x0)) $((y1 - y0))
}

started=$SECONDS
start_player "$build"
for _ in $(seq 1 300); do [ -n "$(window_rect)" ] && break; sleep 0.1; done
[ -n "$(window_rect)" ] || fail "no window of the player on the Wayland desktop"
wait_for_tray
wait_for_page
echo "window shown, tray item registered and page ready $((SECONDS - started)) s after start"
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

start_recording
read -r x y width height < <(window_rect)
pointer set $((x + width / 2)) $((y + height - 56))
pointer press button1
pointer release button1
wait_for_tray_entry Stop 60 || fail "the tray never read Stop after clicking play"
took=$(wait_for_sound 30) || fail "no sound within 30 s of the tray reading Stop"
mark=$(recording_mark)
sleep 4
read -r db loud frequency < <(level_since "$mark")
is_tone "$frequency" || fail "the sound is not the station's tone ($frequency Hz)"
echo "PASS: the station plays on Wayland ($frequency Hz, loud share $loud, sound ${took} s after Stop)"
