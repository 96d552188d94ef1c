#!/usr/bin/env bash
# Runs the CTest tests labelled "display" in BUILD_DIR. A test that fails is run once more and
# named as a retry; it counts as passed only when that second run passes, and the summary
# lists it as "passed on retry", never as a plain pass.
#   scripts/ctest-retry-display.sh BUILD_DIR [extra ctest arguments]
set -uo pipefail
build="$1"; shift
cd "$build" || exit 1
failed_log=Testing/Temporary/LastTestsFailed.log
rm -f "$failed_log"
ctest --output-on-failure -j2 -L display "$@" && exit 0
[ -s "$failed_log" ] || { echo "ctest-retry: the display tests failed before running" >&2; exit 1; }
mapfile -t failed < <(cut -d: -f2- "$failed_log")
for name in "${failed[@]}"; do echo "RETRY: $name failed on its first run; running it once more"; done
if ctest --output-on-failure --rerun-failed "$@"; then
  for name in "${failed[@]}"; do echo "PASSED ON RETRY (flaky, not a plain pass): $name"; done
  exit 0
fi
echo "FAILED AGAIN ON RETRY: $(cut -d: -f2- "$failed_log" | tr '\n' ' ')"
exit 1
