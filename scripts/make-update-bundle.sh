#!/usr/bin/env bash
# Makes the signed update bundle of a built player:
#   scripts/make-update-bundle.sh BUILD_DIR SECRET_KEY OUTPUT.tar.gz
# Installs BUILD_DIR (stripped) into a staging folder, packs the installed folder as OUTPUT, a
# gzip-compressed tar holding exactly one top-level folder (radio-velmora-player/bin/...), and
# signs it with `minisign -S` and SECRET_KEY into OUTPUT.minisig. Prints the signature as the
# update feed carries it (the .minisig file, base64-encoded on one line).
set -euo pipefail

usage() { echo "usage: $0 BUILD_DIR SECRET_KEY OUTPUT.tar.gz" >&2; exit 2; }
[ $# -eq 3 ] || usage
build="$1" key="$2" output="$3"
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

mkdir -p "$(dirname "$output")"
tar --sort=name --owner=0 --group=0 --numeric-owner -C "$stage" -czf "$partial" "$top"
minisign -S -s "$key" -m "$partial" -x "$output.minisig.partial" \
  -t "radio-velmora-player $(basename "$output")" >/dev/null
mv "$partial" "$output"
mv "$output.minisig.partial" "$output.minisig"
echo "bundle:    $output ($(stat -c %s "$output") bytes)"
echo "signature: $(base64 -w0 "$output.minisig")"
