#!/usr/bin/env bash
# Builds the host's unit and integration tests and the fuzz targets with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang) in their own folder and runs them; each fuzz target runs
# every input of its corpus once. Any report fails the run.
#   scripts/test-sanitized.sh        (VLM_ASAN_BUILD_DIR picks the folder, default build-asan;
#                                     VLM_PAGE_DIST names an already built page to embed)
# The programs come from the build itself (vlm_sanitized_tests, tests/CMakeLists.txt): every
# test program CTest runs in-process and every fuzz target, with nothing to list here.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${VLM_ASAN_BUILD_DIR:-build-asan}"
page_dist="${VLM_PAGE_DIST:-$PWD/build/page-dist}"
[ -f "$page_dist/index.html" ] || { echo "test-sanitized: no built page in $page_dist (run scripts/build.sh)" >&2; exit 1; }
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S . -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DVLM_BUILD_PAGE=OFF -DVLM_PAGE_DIST="$page_dist" -DVLM_BUILD_FUZZERS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target vlm_sanitized_tests
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Only what was built: the display, system and packaging tests and the tests of programs
# outside vlm_sanitized_tests (reported as <program>_NOT_BUILT) are left out.
(cd "$build" && ctest --output-on-failure -j2 -LE display -E '_NOT_BUILT$|^system\.|^packaging\.')
