#!/usr/bin/env bash
# Prints the labels of the tray item's menu as exported over D-Bus, one per line.
# Needs the session bus of a running player and a status-notifier watcher.
set -euo pipefail
items=$(gdbus call --session --dest org.kde.StatusNotifierWatcher \
  --object-path /StatusNotifierWatcher --method org.freedesktop.DBus.Properties.Get \
  org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems 2>/dev/null) || exit 1
entry=$(grep -o "'[^']*'" <<<"$items" | tail -n 1 | tr -d "'")
[ -n "$entry" ] || exit 1
if [[ "$entry" == */* ]]; then
  service="${entry%%/*}"
  path="/${entry#*/}"
else
  # The watcher may record the bus name alone: find the item's object by introspection.
  service="$entry"
  path=$(gdbus introspect --session --dest "$service" --object-path / --recurse |
    awk '/^ *node \// {node=$2} /interface org.kde.StatusNotifierItem/ {print node; exit}')
fi
menu=$(gdbus call --session --dest "$service" --object-path "$path" \
  --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem Menu |
  grep -o "'/[^']*'" | tr -d "'")
gdbus call --session --dest "$service" --object-path "$menu" \
  --method com.canonical.dbusmenu.GetLayout -- 0 -1 '[]' |
  grep -o "'label': <'[^']*'>" | sed -e "s/'label': <'//" -e "s/'>$//"
