#!/usr/bin/env bash
# Runs a command inside a throw-away Wayland desktop session, as a listener on a Wayland
# desktop meets the player:
#   tests/session/wayland-session.sh WORKDIR -- COMMAND [ARGS...]
# Compositors of the wlroots family refuse to run as root, so when started as root the whole
# session (compositor, bus, sound server, tray host and COMMAND) runs as an unprivileged user,
# VLM_SESSION_USER (default vlm-listener), which is made when missing. WORKDIR is emptied
# first and handed to that user; it holds HOME, every XDG_* folder and the logs.
# Inside: sway on its headless back end (one 1280x800 output, every window floating, so a
# window may be moved as on a stacking desktop), a session D-Bus, a status-notifier watcher,
# dunst as the notification daemon (left out with VLM_SESSION_NOTIFICATIONS=none), and a
# PulseAudio null sink "vlm_null" whose monitor can be recorded. There is no X server: DISPLAY
# is unset and GDK_BACKEND=wayland.
# Exported to COMMAND: WAYLAND_DISPLAY, SWAYSOCK, VLM_SESSION_DIR, PULSE_SERVER,
# DBUS_SESSION_BUS_ADDRESS, GDK_BACKEND; every VLM_* variable of the caller is passed on.
set -euo pipefail

if [ "${1:-}" != "--inner" ]; then
  workdir="$1"; shift
  [ "${1:-}" = "--" ] && shift
  if [ -d "$workdir" ] && [ -n "$(ls -A "$workdir")" ] && [ ! -e "$workdir/.vlm-session" ]; then
    echo "wayland-session: $workdir is not empty and not a session folder; not wiping it" >&2
    exit 1
  fi
  rm -rf "$workdir"
  mkdir -p "$workdir"
  workdir="$(cd "$workdir" && pwd)"
  : >"$workdir/.vlm-session"
  mkdir -p -m 0700 "$workdir/runtime"
  runner=()
  if [ "$(id -u)" = 0 ]; then
    user="${VLM_SESSION_USER:-vlm-listener}"
    id -u "$user" >/dev/null 2>&1 ||
      useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
    chown -R "$user:" "$workdir"
    runner=(runuser -u "$user" --)
  fi
  passed=()
  while IFS= read -r name; do passed+=("$name=${!name}"); done < <(compgen -e | grep '^VLM_' || true)
  exec "${runner[@]}" env -i PATH="/usr/local/bin:/usr/bin:/bin" LANG=C.UTF-8 "${passed[@]}" \
    VLM_SESSION_DIR="$workdir" HOME="$workdir/home" \
    XDG_CONFIG_HOME="$workdir/config" XDG_DATA_HOME="$workdir/data" \
    XDG_CACHE_HOME="$workdir/cache" XDG_STATE_HOME="$workdir/state" \
    XDG_RUNTIME_DIR="$workdir/runtime" \
    dbus-run-session -- bash "$0" --inner "$@"
fi
shift

mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
source "$(dirname "${BASH_SOURCE[0]}")/session-processes.sh"

command -v sway >/dev/null || { echo "wayland-session: sway is not installed" >&2; exit 1; }
cat >"$VLM_SESSION_DIR/sway.conf" <<'EOF'
output HEADLESS-1 resolution 1280x800 position 0 0
for_window [app_id=".*"] floating enable, border none
focus_follows_mouse no
EOF
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 \
  sway --config "$VLM_SESSION_DIR/sway.conf" >>"$log" 2>&1 &
pids+=($!)
export SWAYSOCK="" WAYLAND_DISPLAY=""
for _ in $(seq 1 100); do
  SWAYSOCK=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'sway-ipc.*' -print -quit)
  WAYLAND_DISPLAY=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'wayland-*' ! -name '*.lock' -printf '%f\n' -quit)
  [ -n "$SWAYSOCK" ] && [ -n "$WAYLAND_DISPLAY" ] && swaymsg -t get_outputs >/dev/null 2>&1 && break
  sleep 0.1
done
swaymsg -t get_outputs >/dev/null 2>&1 || { echo "wayland-session: sway did not start" >&2; cat "$log" >&2; exit 1; }
unset DISPLAY
export GDK_BACKEND=wayland NO_AT_BRIDGE=1 GTK_A11Y=none

has_owner() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
}
owners=()
if [ "${VLM_SESSION_TRAY_HOST:-}" != none ] && command -v status-notifier-watcher >/dev/null; then
  status-notifier-watcher >>"$log" 2>&1 &
  pids+=($!)
  owners+=(org.kde.StatusNotifierWatcher)
fi
# VLM_SESSION_NOTIFICATIONS=none leaves the notification daemon out, for tests that bring their own.
if [ "${VLM_SESSION_NOTIFICATIONS:-}" != none ] && command -v dunst >/dev/null; then
  dunst -config /dev/null >>"$log" 2>&1 &
  pids+=($!)
  owners+=(org.freedesktop.Notifications)
fi
for name in "${owners[@]}"; do
  for _ in $(seq 1 100); do has_owner "$name" && break; sleep 0.05; done
done

source "$(dirname "${BASH_SOURCE[0]}")/session-sound.sh"
start_null_sink "$log" ||
  { echo "wayland-session: the PulseAudio null sink is not there" >&2; exit 1; }

set +e
"$@"
status=$?
set -e
exit $status
