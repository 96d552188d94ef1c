#!/usr/bin/env bash
# Runs a command inside a throw-away desktop session, as the system tests, benchmarks and
# the headless run command need it:
#   tests/session/system-session.sh WORKDIR -- COMMAND [ARGS...]
# WORKDIR is emptied first, so each run starts clean and keeps only its own logs afterwards.
# Inside WORKDIR: HOME and every XDG_* folder; Xvfb on a free display; a session D-Bus; openbox;
# a status-notifier watcher; dunst; a PulseAudio null sink "vlm_null" whose monitor can be
# recorded; with VLM_SESSION_COMPOSITOR=1 also xcompmgr, so transparent windows show the
# desktop behind them. Everything started here is stopped by PID when COMMAND ends; its status
# is kept.
# Exported to COMMAND: DISPLAY, VLM_SESSION_DIR, PULSE_SERVER, DBUS_SESSION_BUS_ADDRESS.
set -euo pipefail

if [ "${1:-}" != "--inner" ]; then
  workdir="$1"; shift
  [ "${1:-}" = "--" ] && shift
  # Every run starts from an empty folder: nothing a previous run stored (likes, settings,
  # caches) reaches the next one, and afterwards the folder holds this run's logs only. A
  # folder that is not empty and was never a session folder is refused, never wiped.
  if [ -d "$workdir" ] && [ -n "$(ls -A "$workdir")" ] && [ ! -e "$workdir/.vlm-session" ] &&
     [ ! -e "$workdir/session.log" ]; then
    echo "system-session: $workdir is not empty and not a session folder; not wiping it" >&2
    exit 1
  fi
  rm -rf "$workdir"
  mkdir -p "$workdir"
  workdir="$(cd "$workdir" && pwd)"
  : >"$workdir/.vlm-session"
  export VLM_SESSION_DIR="$workdir"
  export HOME="$workdir/home"
  export XDG_CONFIG_HOME="$workdir/config" XDG_DATA_HOME="$workdir/data"
  export XDG_CACHE_HOME="$workdir/cache" XDG_STATE_HOME="$workdir/state"
  export XDG_RUNTIME_DIR="$workdir/runtime"
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
  mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
  unset DBUS_SESSION_BUS_ADDRESS
  export NO_AT_BRIDGE=1 GTK_A11Y=none
  exec dbus-run-session -- bash "$0" --inner "$@"
fi
shift

source "$(dirname "${BASH_SOURCE[0]}")/session-processes.sh"

# Xvfb picks a free display itself (-displayfd), so sessions started together never share one.
display_file="$VLM_SESSION_DIR/display"
rm -f "$display_file"
# VLM_SESSION_SCREEN: the screen as WIDTHxHEIGHTxDEPTH (a window at scale 2 needs more room).
Xvfb -displayfd 3 -screen 0 "${VLM_SESSION_SCREEN:-1280x800x24}" -nolisten tcp 3>"$display_file" >>"$log" 2>&1 &
pids+=($!)
display=""
for _ in $(seq 1 100); do
  number=$(cat "$display_file" 2>/dev/null || true)
  if [ -n "$number" ] && DISPLAY=":$number" xdpyinfo >/dev/null 2>&1; then display=":$number"; break; fi
  sleep 0.1
done
[ -n "$display" ] || { echo "system-session: Xvfb did not start" >&2; exit 1; }
export DISPLAY="$display"

openbox --sm-disable >>"$log" 2>&1 &
pids+=($!)
if [ -n "${VLM_SESSION_COMPOSITOR:-}" ]; then
  xcompmgr -n >>"$log" 2>&1 &
  pids+=($!)
  # It is compositing once its selection window exists.
  for _ in $(seq 1 100); do
    xwininfo -root -children 2>/dev/null | grep -q '"xcompmgr"' && break
    sleep 0.05
  done
fi
# VLM_SESSION_TRAY_HOST=none leaves the tray host out, for tests that bring their own or none.
tray_host=""
if [ "${VLM_SESSION_TRAY_HOST:-}" != none ] && command -v status-notifier-watcher >/dev/null; then
  status-notifier-watcher >>"$log" 2>&1 &
  pids+=($!)
  tray_host=org.kde.StatusNotifierWatcher
fi
# VLM_SESSION_NOTIFICATIONS=none leaves the notification daemon out, for tests that bring their own.
notifications=""
if [ "${VLM_SESSION_NOTIFICATIONS:-}" != none ] && command -v dunst >/dev/null; then
  dunst -config /dev/null >>"$log" 2>&1 &
  pids+=($!)
  notifications=org.freedesktop.Notifications
fi
# The tray item registers with the watcher when it is built: have the watcher (and the
# notification daemon) own their names before the command starts.
has_owner() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
}
for name in $tray_host $notifications; do
  for _ in $(seq 1 100); do has_owner "$name" && break; sleep 0.05; done
done

source "$(dirname "${BASH_SOURCE[0]}")/session-sound.sh"
start_null_sink "$log" || echo "system-session: no PulseAudio null sink; running without sound" >>"$log"

set +e
"$@"
status=$?
set -e
exit $status
