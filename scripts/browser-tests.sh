#!/usr/bin/env bash
# Runs the page's browser tests (page/e2e/*.test.mjs) in one engine, file by file, inside a
# throw-away desktop session (Xvfb, the PulseAudio null sink) that WebKitGTK needs and Chromium
# gets too, so both play alike. A file that fails prints its failures, is run once more and is
# named as a retry; it counts as passed only when that second run passes, and the summary
# lists it as "passed on retry", never as a plain pass.
#   scripts/browser-tests.sh ENGINE BUILD_DIR      (ENGINE: chromium or webkitgtk)
set -uo pipefail
engine="$1" build="$2"
cd "$(dirname "$0")/.." || exit 1
logs="$build/test-sessions/e2e-$engine-logs"
rm -rf "$logs" && mkdir -p "$logs"

# run_file FILE LOG: one test file in a fresh session; its TAP output goes to LOG and stdout.
run_file() {
  tests/session/system-session.sh "$build/test-sessions/e2e-$engine" -- \
    env VLM_E2E_ENGINE="$engine" VLM_BUILD_DIR="$build" \
    bash -c 'cd page && node --test "$0"' "$1" 2>&1 | tee "$2"
  return "${PIPESTATUS[0]}"
}

# The failing tests of a TAP log with the lines that say why.
print_failures() {
  grep -n -A25 '^ *not ok' "$1" | grep -v -E '^\s*[0-9]+-\s*(duration_ms|type):' | head -80
}

status=0 retried=()
for file in page/e2e/*.test.mjs; do
  name=$(basename "$file")
  rel="e2e/$name"
  run_file "$rel" "$logs/$name.log" && continue
  echo "RETRY: $engine $name failed on its first run; its failures:"
  print_failures "$logs/$name.log"
  echo "RETRY: running $engine $name once more"
  if run_file "$rel" "$logs/$name.retry.log"; then
    retried+=("$name")
  else
    echo "FAILED AGAIN ON RETRY: $engine $name; its failures:"
    print_failures "$logs/$name.retry.log"
    status=1
  fi
done
for name in "${retried[@]}"; do echo "PASSED ON RETRY (flaky, not a plain pass): $engine $name"; done
exit $status
