#!/usr/bin/env bash
# The Debian package: built with scripts/make-deb.sh from the tested tree, its control fields
# (name, version, architecture, the libraries' packages and GStreamer's plugins as
# dependencies), its files (the program and its web process module, launcher with an absolute
# Exec, icons, metainfo, copyright; no bundle manifest, nothing outside /usr), no update key in
# the program, and lintian without a tag.
# With --install (root and a working apt only): apt installs the package, its launcher starts
# the player (a window shows), and a purge leaves none of the package's files behind.
# Usage: debian-package-test.sh BUILD_DIR IDENTIFIER [--install]
set -euo pipefail
build="$(realpath "$1")" identifier="$2" mode="${3:-}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
fail() { echo "FAIL: $*" >&2; exit 1; }
# The package build keeps its own folder beside the tested one, so later runs are incremental;
# it embeds the page the tested build made.
pkg_build="$build/deb-build" out="$build/deb-out"
deb_of() { find "$out" -maxdepth 1 -name 'radio-velmora-player_*.deb' -print -quit; }

if [ "$mode" = --install ]; then
  deb=$(deb_of)
  [ -n "$deb" ] || fail "no package in $out (the package test runs first)"
  if [ "$(id -u)" != 0 ] || ! command -v apt-get >/dev/null || ! apt-get check >/dev/null 2>&1; then
    echo "SKIPPED: installing needs root and a working apt"
    exit 0
  fi
  if dpkg-query -W -f='${Status}' radio-velmora-player 2>/dev/null | grep -q "install ok"; then
    echo "SKIPPED: radio-velmora-player is installed already; this test does not touch an install it did not make"
    exit 0
  fi
  apt() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 -y -qq "$@"; }
  trap 'apt purge radio-velmora-player >/dev/null 2>&1 || true' EXIT
  apt install --no-install-recommends "$deb" >/dev/null || fail "apt could not install $deb"
  dpkg -L radio-velmora-player >"$out/installed-files.txt"
  launcher="/usr/share/applications/$identifier.desktop"
  exec_path=$(sed -n 's/^Exec=//p' "$launcher" | cut -d' ' -f1)
  [ "$exec_path" = /usr/bin/radio-velmora-player ] || fail "the installed launcher runs '$exec_path'"
  [ -x "$exec_path" ] || fail "the launcher's program $exec_path is not there"
  # The launcher starts the installed player: its window shows in a throw-away desktop session.
  "$(dirname "$0")/../session/system-session.sh" "$out/launch-session" -- bash -c '
    gio launch "$1" || exit 1
    for _ in $(seq 1 300); do
      window=$(xdotool search --onlyvisible --name "^Radio Velmora$" 2>/dev/null | head -n 1 || true)
      if [ -n "$window" ]; then
        kill "$(xdotool getwindowpid "$window")"
        exit 0
      fi
      sleep 0.1
    done
    exit 1' _ "$launcher" >"$out/launch.log" 2>&1 ||
    fail "the launcher did not start the player (no window within 30 s; see $out/launch.log)"
  apt purge radio-velmora-player >/dev/null || fail "apt could not remove the package"
  trap - EXIT
  dpkg-query -W -f='${Status}' radio-velmora-player 2>/dev/null | grep -q "installed" &&
    fail "dpkg still lists the package after the purge"
  left=()
  while read -r path; do
    # Shared folders (/usr/share/icons/...) stay; every file and the package's own folders go.
    if [ -e "$path" ] && { [ ! -d "$path" ] || [[ "$path" == */radio-velmora-player ]]; }; then left+=("$path"); fi
  done <"$out/installed-files.txt"
  [ ${#left[@]} = 0 ] || fail "left behind after the purge: ${left[*]}"
  echo "PASS: installed with apt ($(wc -l <"$out/installed-files.txt") paths), the launcher started $exec_path, purge left nothing"
  exit 0
fi

rm -f "$out"/radio-velmora-player_*.deb
deb=$("$root/scripts/make-deb.sh" "$pkg_build" "$out" -DVLM_BUILD_PAGE=OFF -DVLM_PAGE_DIST="$build/page-dist" | tail -n1)
[ -f "$deb" ] || fail "make-deb.sh made no package"
field() { dpkg-deb -f "$deb" "$1"; }
version=$(sed -n 's/^project(radio_velmora_player VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ "$(field Package)" = radio-velmora-player ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version), the project is $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is $(field Architecture)"
[ "$(basename "$deb")" = "radio-velmora-player_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "the package file is named $(basename "$deb")"
# Dependencies come from the program's libraries (with versions), plus the plugins playback needs.
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//')
for needed in 'libc6 (>=' 'libgtk-3-0 (>=' 'libwebkit2gtk-4.1-0 (>=' 'libcurl4 (>=' 'libsodium23 (>=' \
  'libarchive13 (>=' 'libayatana-appindicator3-1 (>=' gstreamer1.0-plugins-good gstreamer1.0-libav; do
  grep -qF -- "$needed" <<<"$depends" || fail "Depends lacks $needed: $(field Depends)"
done
[ -n "$(field Maintainer)" ] && [ "$(field Section)" = sound ] || fail "Maintainer or Section missing"
[ "$(field Installed-Size)" -gt 0 ] || fail "no Installed-Size"

# The files: under /usr only, owned by root, the program executable; no bundle manifest.
dpkg-deb -c "$deb" >"$out/contents.txt"
awk '{print $6}' "$out/contents.txt" | sed 's|^\./|/|' >"$out/paths.txt"
grep -v '^/usr/' "$out/paths.txt" && fail "files outside /usr"
awk '$2 != "root/root"' "$out/contents.txt" | grep . && fail "files not owned by root"
for needed in /usr/bin/radio-velmora-player /usr/share/radio-velmora-player/icons/vlm-menu-bar.png \
  /usr/lib/radio-velmora-player/web-extensions/vlm-media-warmup.so \
  /usr/lib/radio-velmora-player/web-extensions/vlm-script-heap-collector.so \
  "/usr/share/applications/$identifier.desktop" "/usr/share/metainfo/$identifier.metainfo.xml" \
  "/usr/share/icons/hicolor/48x48/apps/$identifier.png" "/usr/share/icons/hicolor/512x512/apps/$identifier.png" \
  /usr/share/doc/radio-velmora-player/copyright /usr/share/man/man1/radio-velmora-player.1.gz; do
  grep -qxF "$needed" "$out/paths.txt" || fail "the package lacks $needed"
done
grep -q 'bundle-manifest' "$out/paths.txt" && fail "the package carries a bundle manifest"
grep -F ' ./usr/bin/radio-velmora-player' "$out/contents.txt" | grep -q '^-rwxr-xr-x' ||
  fail "the program is not mode 755"

unpacked="$out/unpacked"
rm -rf "$unpacked" && dpkg-deb -x "$deb" "$unpacked"
desktop="$unpacked/usr/share/applications/$identifier.desktop"
grep -qx 'Exec=/usr/bin/radio-velmora-player' "$desktop" || fail "the launcher's Exec: $(grep ^Exec "$desktop")"
grep -qx 'TryExec=/usr/bin/radio-velmora-player' "$desktop" || fail "the launcher's TryExec: $(grep ^TryExec "$desktop")"
desktop-file-validate "$desktop" || fail "the packaged launcher does not validate"
# Every encoded minisign public key starts with the encoded "untrusted comment: minisign public key":
# the tested (bundle) build carries one, the package's program none.
key_head=$(printf 'untrusted comment: minisign public key' | base64 -w0 | cut -c1-48)
grep -qaF "$key_head" "$build/bin/radio-velmora-player" || fail "the check cannot see a key in the tested build"
grep -qaF "$key_head" "$unpacked/usr/bin/radio-velmora-player" && fail "the packaged program carries an update key"

# lintian, every tag shown (info and pedantic ones too): none is expected.
tags=$(lintian --info --pedantic --tag-display-limit 0 "$deb" 2>&1 | grep -v '^running with root privileges' || true)
[ -z "$tags" ] || fail "lintian: $tags"
echo "PASS: $(basename "$deb"), $(field Installed-Size) KiB installed, depends on $(wc -l <<<"$depends") packages, lintian clean"
