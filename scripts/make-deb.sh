#!/usr/bin/env bash
# Builds the Debian package radio-velmora-player_<version>_<arch>.deb into OUT_DIR: configures
# BUILD_DIR as a package build (installed into /usr, no update key, no bundle manifest), builds
# only what the package holds and runs cpack. Prints the package's path.
# Usage: make-deb.sh [--profile FILE] BUILD_DIR OUT_DIR [extra cmake arguments...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
profile="$root/deploy/demo.cmake"
if [ "${1:-}" = --profile ]; then profile="$(realpath "$2")"; shift 2; fi
[ $# -ge 2 ] || { echo "usage: make-deb.sh [--profile FILE] BUILD_DIR OUT_DIR [cmake args...]" >&2; exit 2; }
build="$(realpath -m "$1")" out="$(realpath -m "$2")"
shift 2
cd "$root"
command -v dpkg-shlibdeps >/dev/null || { echo "make-deb: dpkg-shlibdeps is missing (apt install dpkg-dev)" >&2; exit 1; }
export npm_config_cache="$root/.cache/npm"

# Debian's build flags with every hardening feature (fortified functions, full RELRO, PIE).
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S "$root" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" -DCMAKE_MODULE_LINKER_FLAGS="$(flags LDFLAGS)" \
  -DVLM_PROFILE="$profile" -DVLM_PACKAGE_MANAGED=ON -DCMAKE_INSTALL_PREFIX=/usr \
  -DVLM_BUILD_TESTS=OFF "$@" >/dev/null
# The package holds the program (with the web process module it builds), its icons and
# documents: nothing else needs building.
cmake --build "$build" -j"$(nproc)" --target radio-velmora-player vlm_theme_icons vlm_package_docs >/dev/null
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out/.cpack" >/dev/null)
deb=$(find "$out/.cpack" -maxdepth 1 -name 'radio-velmora-player_*.deb' -print -quit)
[ -n "$deb" ] || { echo "make-deb: cpack made no package" >&2; exit 1; }
mv -f "$deb" "$out/"
rm -rf "$out/.cpack"
echo "$out/$(basename "$deb")"
