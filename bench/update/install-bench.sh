#!/usr/bin/env bash
# Install time of a signed 1 MB and 100 MB update bundle, split into verify, unpack, check and
# swap, with the date and load average beside the figures.
#   bench/update/install-bench.sh [BUILD_DIR]   (build the target vlm_bench_update_install first)
set -euo pipefail
build="${1:-build}"
bench="$build/bench/update/vlm_bench_update_install"
[ -x "$bench" ] || { echo "install-bench: build the target vlm_bench_update_install in $build" >&2; exit 1; }
echo "date: $(date -u +%Y-%m-%dT%H:%MZ)  load average: $(cut -d' ' -f1-3 /proc/loadavg)  cores: $(nproc)"
echo "filesystem of TMPDIR: $(df -T "${TMPDIR:-/tmp}" | awk 'NR==2 {print $2}')"
"$bench"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
