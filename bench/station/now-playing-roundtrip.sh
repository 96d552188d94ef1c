#!/usr/bin/env bash
# Prints the median and p90 of one fetch_now_playing round trip (new TLS connection each)
# against a demo station on loopback.
#   bench/station/now-playing-roundtrip.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$repo/build-station}"
rounds="${2:-40}"
runs="$repo/.test-runs/bench-station"
mkdir -p "$runs/tmp"
export TMPDIR="$runs/tmp" HOME="$runs" XDG_CACHE_HOME="$runs/cache" XDG_CONFIG_HOME="$runs/config"
export XDG_DATA_HOME="$runs/data"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$repo" -B "$build" -G "Unix Makefiles" >/dev/null
fi
cmake --build "$build" --target vlm_bench_now_playing -j2 >/dev/null
"$build/bench/station/vlm_bench_now_playing" "$rounds"
