#!/usr/bin/env bash
# The update bundle script against a built tree: the archive holds exactly one top-level folder
# with the installed structure (the program, the tray glyph and web process module it loads
# from beside itself, the launcher, icons and AppStream file) and a bundle manifest listing
# exactly those files, its signature verifies with the matching public key, and bad input fails
# without leaving an archive behind.
# Usage: update-bundle-test.sh BUILD_DIR IDENTIFIER
set -euo pipefail
build="$1" identifier="$2"
root="$(cd "$(dirname "$0")/../.." && pwd)"
fail() { echo "FAIL: $*" >&2; exit 1; }

work="$build/test-sessions/update-bundle"
rm -rf "$work" && mkdir -p "$work"
minisign -G -W -p "$work/key.pub" -s "$work/key.sec" >/dev/null

out="$work/out/radio-velmora-player-linux-x86_64.tar.gz"
"$root/scripts/make-update-bundle.sh" "$build" "$work/key.sec" "$out" >"$work/made.txt"
minisign -V -p "$work/key.pub" -m "$out" -x "$out.minisig" >/dev/null || fail "the signature does not verify"
signature=$(awk '/^signature: / {print $2}' "$work/made.txt")
[ "$(base64 -d <<<"$signature")" = "$(cat "$out.minisig")" ] || fail "the printed signature is not the .minisig file"

tar -tzf "$out" >"$work/names.txt"
tops=$(cut -d/ -f1 "$work/names.txt" | sort -u)
[ "$(wc -l <<<"$tops")" = 1 ] || fail "more than one top-level entry: $tops"
top="$tops"
for needed in bin/radio-velmora-player share/radio-velmora-player/icons/vlm-menu-bar.png \
  lib/radio-velmora-player/web-extensions/vlm-media-warmup.so \
  lib/radio-velmora-player/web-extensions/vlm-script-heap-collector.so \
  share/radio-velmora-player/bundle-manifest.json \
  "share/applications/$identifier.desktop" "share/metainfo/$identifier.metainfo.xml" \
  "share/icons/hicolor/48x48/apps/$identifier.png" "share/icons/hicolor/512x512/apps/$identifier.png"; do
  grep -qxF "$top/$needed" "$work/names.txt" || fail "the bundle lacks $needed"
done
tar -tvzf "$out" "$top/bin/radio-velmora-player" | grep -q '^-rwx' || fail "the program is not an executable file"
# The icon theme sizes are the sizes they claim.
mkdir -p "$work/unpacked"
tar -xzf "$out" -C "$work/unpacked"
# A PNG's width and height are the big-endian words at bytes 16 and 20.
size=$(od -An -tu1 -j16 -N8 "$work/unpacked/$top/share/icons/hicolor/48x48/apps/$identifier.png" | xargs)
[ "$size" = "0 0 0 48 0 0 0 48" ] || fail "the 48x48 icon is not 48 x 48 ($size)"

# The bundle manifest names this build and lists exactly what the archive holds.
fields=$(cmake -DFOLDER="$work/unpacked/$top" -P "$root/packaging/check-bundle-manifest.cmake" 2>&1) ||
  fail "the bundle does not match its manifest: $fields"
read -r m_identifier m_version m_platform m_count <<<"$fields"
[ "$m_identifier" = "$identifier" ] || fail "the manifest names $m_identifier"
[ "$m_platform" = "linux-$(uname -m)-app" ] || fail "the manifest's platform is $m_platform"
grep -qxF "manifest:  $identifier $m_version $m_platform ($m_count files)" "$work/made.txt" ||
  fail "the script did not print the manifest's fields"
"$root/scripts/make-update-bundle.sh" --label-version 9.9.9 "$build" "$work/key.sec" "$work/label/b.tar.gz" >"$work/label.txt"
grep -q "^manifest:  $identifier 9.9.9 " "$work/label.txt" || fail "--label-version was not written"

# A tampered archive no longer verifies.
cp "$out" "$work/tampered.tar.gz" && printf 'x' >>"$work/tampered.tar.gz"
minisign -V -p "$work/key.pub" -m "$work/tampered.tar.gz" -x "$out.minisig" >/dev/null 2>&1 &&
  fail "a changed archive still verified"

# Bad input: no archive is left behind.
bad="$work/bad/bundle.tar.gz"
"$root/scripts/make-update-bundle.sh" "$build" "$work/missing.sec" "$bad" 2>/dev/null && fail "a missing key was accepted"
"$root/scripts/make-update-bundle.sh" "$build" "$work/key.pub" "$bad" >/dev/null 2>&1 && fail "a public key signed"
[ ! -e "$bad" ] && [ ! -e "$bad.partial" ] || fail "a failed run left an archive behind"
echo "PASS: one top-level folder '$top' with the installed structure, signature verifies"
