#!/usr/bin/env bash
# Reads the tray item's menu as exported over D-Bus (needs the player's session bus and a
# status-notifier watcher; VLM_TRAY_ITEM=SERVICE/PATH names an item no watcher has taken).
#   tray-menu.sh               prints the labels, one per line
#   tray-menu.sh click LABEL   activates the entry with that label
#   tray-menu.sh checked       prints the labels of the checked entries, one per line
#   tray-menu.sh locate LABEL  prints "SERVICE MENU_PATH ID" of that entry, for callers that
#                              time the click itself (one gdbus call, see the click below)
set -euo pipefail
if [ -n "${VLM_TRAY_ITEM:-}" ]; then
  entry="$VLM_TRAY_ITEM"
else
  items=$(gdbus call --session --dest org.kde.StatusNotifierWatcher \
    --object-path /StatusNotifierWatcher --method org.freedesktop.DBus.Properties.Get \
    org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems 2>/dev/null) || exit 1
  entry=$(grep -o "'[^']*'" <<<"$items" | tail -n 1 | tr -d "'")
fi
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
layout=$(gdbus call --session --dest "$service" --object-path "$menu" \
  --method com.canonical.dbusmenu.GetLayout -- 0 -1 '[]')

if [ "${1:-}" = "click" ] || [ "${1:-}" = "locate" ]; then
  # Each entry reads "(<id>, {... 'label': <'...'> ...}": take the id before the label.
  id=$(grep -oP "\(\d+, \{[^}]*'label': <'\Q$2\E'>" <<<"$layout" | head -n 1 | grep -oP '^\(\K\d+')
  [ -n "$id" ] || { echo "no menu entry labelled '$2'" >&2; exit 1; }
  [ "$1" = "locate" ] && { echo "$service $menu $id"; exit 0; }
  gdbus call --session --dest "$service" --object-path "$menu" \
    --method com.canonical.dbusmenu.Event -- "$id" clicked '<int32 0>' 0 >/dev/null
elif [ "${1:-}" = "checked" ]; then
  grep -oP "\(\d+, \{[^}]*\}" <<<"$layout" | grep "'toggle-state': <1>" |
    grep -oP "'label': <'\K[^']*" || true
else
  grep -o "'label': <'[^']*'>" <<<"$layout" | sed -e "s/'label': <'//" -e "s/'>$//"
fi
