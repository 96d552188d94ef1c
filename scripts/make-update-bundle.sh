#!/usr/bin/env bash
# Makes the signed update bundle of a built player:
#   scripts/make-update-bundle.sh [--label-version VERSION] BUILD_DIR SECRET_KEY OUTPUT.tar.gz
# Installs BUILD_DIR (stripped) into a staging folder with its install rules, which also write
# the bundle manifest (share/radio-velmora-player/bundle-manifest.json: identifier, version,
# platform key, every installed file); checks that the manifest lists exactly the staged files;
# packs the folder as OUTPUT, a gzip-compressed tar holding exactly one top-level folder
# (radio-velmora-player/bin/...), and signs it with `minisign -S` and SECRET_KEY into
# OUTPUT.minisig. Prints the manifest's fields and the signature as the update feed carries it
# (the .minisig file, base64-encoded on one line).
# --label-version writes another version into the manifest: for test bundles only, whose
# program still reports the version it was built with.
set -euo pipefail

usage() { echo "usage: $0 [--label-version VERSION] BUILD_DIR SECRET_KEY OUTPUT.tar.gz" >&2; exit 2; }
label_version=""
if [ "${1:-}" = --label-version ]; then
  [ $# -ge 2 ] || usage
  label_version="$2"
  shift 2
fi
[ $# -eq 3 ] || usage
build="$1" key="$2" output="$3"
here="$(cd "$(dirname "$0")" && pwd)"
[ -f "$build/CMakeCache.txt" ] || { echo "make-update-bundle: $build is not a build folder" >&2; exit 1; }
[ -x "$build/bin/radio-velmora-player" ] || { echo "make-update-bundle: build $build first" >&2; exit 1; }
[ -r "$key" ] || { echo "make-update-bundle: cannot read the secret key $key" >&2; exit 1; }
command -v minisign >/dev/null || { echo "make-update-bundle: minisign is needed" >&2; exit 1; }
case "$output" in *.tar.gz) ;; *) echo "make-update-bundle: OUTPUT must end in .tar.gz" >&2; exit 2 ;; esac

# Written beside the output and moved into place, so a failed run leaves no half archive.
partial="$output.partial"
stage=$(mktemp -d)
trap 'rm -rf "$stage" "$partial" "$output.minisig.partial"' EXIT
top=radio-velmora-player
cmake --install "$build" --prefix "$stage/$top" --strip >/dev/null
[ -x "$stage/$top/bin/radio-velmora-player" ] || { echo "make-update-bundle: the install made no bin/radio-velmora-player" >&2; exit 1; }
fields=$(cmake -DFOLDER="$stage/$top" -DLABEL_VERSION="$label_version" \
  -P "$here/../packaging/check-bundle-manifest.cmake" 2>&1) ||
  { echo "make-update-bundle: $fields" >&2; exit 1; }

mkdir -p "$(dirname "$output")"
tar --sort=name --owner=0 --group=0 --numeric-owner -C "$stage" -czf "$partial" "$top"
minisign -S -s "$key" -m "$partial" -x "$output.minisig.partial" \
  -t "radio-velmora-player $(basename "$output")" >/dev/null
mv "$partial" "$output"
mv "$output.minisig.partial" "$output.minisig"
read -r identifier version platform count <<<"$fields"
echo "bundle:    $output ($(stat -c %s "$output") bytes)"
echo "manifest:  $identifier $version $platform ($count files)"
echo "signature: $(base64 -w0 "$output.minisig")"
