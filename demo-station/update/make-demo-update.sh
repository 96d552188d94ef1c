#!/usr/bin/env bash
# Makes the demo station's update offer: the update bundle of BUILD_DIR's player (made by
# scripts/make-update-bundle.sh) whose manifest names VERSION, signed with the build's demo
# update key by the minisign tool, and the feed that offers it. Serve OUT_DIR with
# `vlm-demo-station --updates OUT_DIR`.
#   make-demo-update.sh BUILD_DIR OUT_DIR [VERSION] [SECRET_KEY]
# VERSION defaults to 0.1.5; SECRET_KEY (default: the build's demo key) lets tests sign with
# another key.
set -euo pipefail
build="$(cd "${1:?usage: make-demo-update.sh BUILD_DIR OUT_DIR [VERSION] [SECRET_KEY]}" && pwd)"
out="${2:?usage: make-demo-update.sh BUILD_DIR OUT_DIR [VERSION] [SECRET_KEY]}"
version="${3:-0.1.5}"
secret_key="${4:-$build/demo-update-key/minisign.key}"
origin="${VLM_DEMO_UPDATE_ORIGIN:-https://127.0.0.1:47443}"
arch="$(uname -m)"
name="radio-velmora-player-$version-linux-$arch.tar.gz"

for needed in "$build/bin/radio-velmora-player" "$secret_key"; do
  [ -e "$needed" ] || { echo "make-demo-update.sh: $needed is missing" >&2; exit 1; }
done

mkdir -p "$out"
# The build's own install rules make the folder and its bundle manifest; the manifest is
# labelled with VERSION, so the running build takes it for a newer one.
bash "$(dirname "$0")/../../scripts/make-update-bundle.sh" --label-version "$version" \
  "$build" "$secret_key" "$out/$name" >/dev/null
signature="$(base64 -w0 "$out/$name.minisig")"
cat >"$out/update.json" <<JSON
{
  "version": "$version",
  "notes": "Demo build $version: the update flow end to end.",
  "pub_date": "$(date -u +%Y-%m-%dT%H:%M:%SZ)",
  "platforms": {
    "linux-$arch-app": { "url": "$origin/vlm-player/$name", "signature": "$signature" }
  }
}
JSON
echo "$out/update.json offers $version ($name)"
