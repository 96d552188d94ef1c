#!/usr/bin/env bash
# Configures and builds the player, the demo station and the tests in BUILD_DIR (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${VLM_BUILD_DIR:-build}"
export npm_config_cache="$PWD/.cache/npm"
cmake -S . -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
