#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer) in their
# own folder and runs each for a fixed time, starting from the corpus kept in fuzz/corpus.
# Prints, per target, the runs made, the corpus reached and whether anything was found.
#   bench/fuzz/run-fuzzers.sh [seconds per target (default 60)] [build folder (default build-fuzz)]
#                             [target names (default: every folder in fuzz/corpus)]
# New inputs go to the build folder, never into fuzz/corpus; a crash leaves its input there
# as crash-* and fails the script (make it a regression test and add it to the corpus).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
seconds="${1:-60}"
build="${2:-build-fuzz}"
page_dist="${VLM_PAGE_DIST:-$root/build/page-dist}"
mkdir -p "$page_dist"
[ -f "$page_dist/index.html" ] || echo '<!doctype html>' >"$page_dist/index.html"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S . -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DVLM_BUILD_FUZZERS=ON -DVLM_BUILD_TESTS=OFF -DVLM_BUILD_PAGE=OFF \
  -DVLM_PAGE_DIST="$page_dist" >/dev/null
targets=("${@:3}")
if [ ${#targets[@]} -eq 0 ]; then
  for corpus in fuzz/corpus/*/; do targets+=("$(basename "$corpus")"); done
fi
cmake --build "$build" -j2 --target "${targets[@]/#/vlm_fuzz_}"

export ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
printf '%-16s %10s %8s %s\n' target runs corpus result
for name in "${targets[@]}"; do
  work="$build/fuzz-runs/$name"
  rm -rf "$work"; mkdir -p "$work/new"
  log="$work/fuzz.log"
  set +e
  (cd "$work" && "$root/$build/fuzz/vlm_fuzz_$name" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 new "$root/fuzz/corpus/$name") >"$log" 2>&1
  code=$?
  set -e
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  units=$(find "$work/new" "$root/fuzz/corpus/$name" -type f | wc -l)
  if [ $code -eq 0 ]; then
    result="no crash"
  else
    result="FOUND (exit $code): $(ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* 2>/dev/null | head -n 1) — see $log"
    status=1
  fi
  printf '%-16s %10s %8s %s\n' "$name" "$runs" "$units" "$result"
done
exit $status
