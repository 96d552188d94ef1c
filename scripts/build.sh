#!/usr/bin/env bash
# Configures BUILD_DIR (default build) and builds everything in it: the player, the demo
# station, the tests and the benchmarks. VLM_BUILD_TARGETS="a b" builds only those targets.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${VLM_BUILD_DIR:-build}"
export npm_config_cache="$PWD/.cache/npm"
cmake -S . -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
targets=()
for target in ${VLM_BUILD_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
