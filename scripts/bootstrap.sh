#!/usr/bin/env bash
# Installs everything a fresh Debian 12 machine lacks to build, run and test the player.
# Idempotent: a second run only checks.
set -euo pipefail
command -v node >/dev/null && command -v npm >/dev/null || { echo "bootstrap: node and npm are needed (Node 20)" >&2; exit 1; }
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake pkg-config git ca-certificates curl bc
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev
  bubblewrap xdg-dbus-proxy
  libcurl4-openssl-dev nlohmann-json3-dev libbrotli-dev libsodium-dev libarchive-dev
  libcpp-httplib-dev libssl-dev zlib1g-dev
  libgtest-dev libgmock-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
  xvfb xauth openbox dunst dbus dbus-x11 haskell-status-notifier-item-utils
  pulseaudio pulseaudio-utils xdotool x11-utils imagemagick
  ffmpeg openssl minisign appstream desktop-file-utils
  chromium webkit2gtk-driver clang-format clang libclang-rt-14-dev
  sqlite3 xcompmgr fonts-inter fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji
  python3-gi python3-pyatspi libatk-adaptor jq
  dpkg-dev lintian
  sway grim
)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "$(id -u)" = 0 ] && [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=900 update -qq
  apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
elif [ ${#missing[@]} -gt 0 ]; then
  echo "bootstrap: missing Debian packages (run as root to install): ${missing[*]}" >&2
  exit 1
fi

if [ -f page/package-lock.json ]; then
  if [ ! -d page/node_modules ] || [ page/package-lock.json -nt page/node_modules/.package-lock.json ]; then
    (cd page && npm_config_cache="$PWD/../.cache/npm" npm ci --no-audit --no-fund --loglevel=error)
  fi
fi
