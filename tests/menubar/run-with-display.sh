#!/bin/sh
# Runs a test program under a virtual X server and a private session bus, with HOME and the
# XDG folders inside the given scratch folder. With --tray-host, a StatusNotifier watcher runs
# on that bus first, so app indicators register and export their menus over D-Bus.
# Usage: run-with-display.sh <scratch-dir> [--tray-host] <program> [args...]
set -eu
scratch=$1
shift
tray_host=no
if [ "${1:-}" = "--tray-host" ]; then
  tray_host=yes
  shift
fi

mkdir -p "$scratch/home" "$scratch/data" "$scratch/cache" "$scratch/config" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache"
export XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime"
export TMPDIR="$scratch" NO_AT_BRIDGE=1

if [ "${VLM_INSIDE_SESSION:-}" = "1" ]; then
  if [ "$tray_host" = yes ]; then
    status-notifier-watcher >"$scratch/watcher.log" 2>&1 &
    watcher=$!
    trap 'kill "$watcher" 2>/dev/null || true' EXIT
    # Wait until the watcher owns its name on this bus (bounded).
    i=0
    until gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner org.kde.StatusNotifierWatcher 2>/dev/null |
      grep -q true; do
      i=$((i + 1))
      [ "$i" -lt 100 ] || { echo "status-notifier-watcher did not start" >&2; exit 1; }
      sleep 0.05
    done
    "$@"
    exit $?
  fi
  exec "$@"
fi

export VLM_INSIDE_SESSION=1
if [ "$tray_host" = yes ]; then
  exec xvfb-run -a dbus-run-session -- "$0" "$scratch" --tray-host "$@"
fi
exec xvfb-run -a dbus-run-session -- "$0" "$scratch" "$@"
