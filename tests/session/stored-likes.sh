#!/usr/bin/env bash
# Prints the liked tracks the player keeps in its web view's local storage, one per line:
# "<syncStatus> <clientLikeId> <track id>", newest first. Reads the storage files of the
# running session's data folder (XDG_DATA_HOME); prints nothing when none is stored yet.
set -euo pipefail
data="${XDG_DATA_HOME:?run inside tests/session/system-session.sh}"
key=vlm.favorite.tracks
find "$data" -name '*.localstorage' 2>/dev/null | while read -r file; do
  # The web view stores each value as UTF-16 text in a blob.
  sqlite3 -readonly "$file" "SELECT hex(value) FROM ItemTable WHERE key = '$key'" 2>/dev/null || true
done | node -e '
  let text = "";
  process.stdin.on("data", (chunk) => (text += chunk)).on("end", () => {
    for (const hex of text.split("\n").filter(Boolean)) {
      for (const like of JSON.parse(Buffer.from(hex, "hex").toString("utf16le"))) {
        console.log([like.syncStatus, like.clientLikeId, like.id].join(" "));
      }
    }
  });'
