#!/usr/bin/env bash
# Makes the demo station's update offer: an installed-folder archive of BUILD_DIR's player
# with a version marker, signed with the build's demo update key by the minisign tool, and the
# feed that offers it. Serve OUT_DIR with `vlm-demo-station --updates OUT_DIR`.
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
stage="$(mktemp -d "$out/.stage-XXXXXX")"
trap 'rm -rf "$stage"' EXIT
top="$stage/radio-velmora-player-$version"
mkdir -p "$top/bin" "$top/share/radio-velmora-player"
cp "$build/bin/radio-velmora-player" "$top/bin/"
if [ -d "$build/share/radio-velmora-player" ]; then
  cp -r "$build/share/radio-velmora-player/." "$top/share/radio-velmora-player/"
fi
echo "$version" >"$top/share/radio-velmora-player/update-version"
tar -czf "$out/$name" -C "$stage" "radio-velmora-player-$version"

rm -f "$out/$name.minisig"
minisign -S -s "$secret_key" -m "$out/$name" -x "$out/$name.minisig" \
  -t "radio-velmora-player $version demo build" >/dev/null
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
