#!/usr/bin/env bash
# Runs every test: host unit, integration and system tests (CTest), the host's unit and
# integration tests again under AddressSanitizer and UBSan, the page's unit tests
# (Vitest) and its browser tests against the demo station, once in Chromium and once in
# WebKitGTK (the player's own engine), and the format and lint checks (scripts/lint.sh).
# Each phase's time is printed when it ends, and all of them with the total at the end.
# VLM_E2E_ENGINES="chromium webkitgtk" picks the browser engines.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="$root/${VLM_BUILD_DIR:-build}"

phase_times=()
phase_logs="$build/phase-logs"
rm -rf "$phase_logs" && mkdir -p "$phase_logs"
# phase NAME COMMAND...: runs COMMAND, prints and keeps how long it took; answers its status.
phase() {
  local name="$1" started=$SECONDS result=0
  shift
  echo "=== $name"
  local log="$phase_logs/$name.log"
  { "$@" 2>&1 && echo 0 >"$log.status" || echo $? >"$log.status"; } | tee "$log"
  result=$(cat "$log.status")
  local line
  line=$(printf '%-22s %5d s%s' "$name" $((SECONDS - started)) "$([ $result = 0 ] || echo "  (failed)")")
  echo "=== $line"
  phase_times+=("$line")
  return $result
}

phase bootstrap bash scripts/bootstrap.sh
phase build bash scripts/build.sh

# Keep every tool's writes inside the work tree.
mkdir -p .cache/tmp .cache/home
export TMPDIR="$root/.cache/tmp" npm_config_cache="$root/.cache/npm"

status=0
phase lint bash scripts/lint.sh || status=1
# Tests without a display or sound server run once: a failure is a failure. The package's
# install test (label root-install) runs only as root with a working apt and says SKIPPED else.
phase "host tests" bash -c "cd '$build' && ctest --output-on-failure -j2 -LE display" || status=1
# Tests labelled "display" drive Xvfb, a window manager, D-Bus and PulseAudio on a loaded
# machine; one that fails gets one more run, and every such retry is named in the output.
phase "display tests" bash scripts/ctest-retry-display.sh "$build" || status=1
# The host's unit and integration tests once more, built with ASan and UBSan (build-asan).
phase sanitized env VLM_PAGE_DIST="$build/page-dist" bash scripts/test-sanitized.sh || status=1
phase vitest bash -c "cd page && HOME='$root/.cache/home' npx vitest run" || status=1
# The page's browser tests, file by file in a throw-away desktop session; a file that fails
# gets one more run, named in the output like the display tests' retries.
for engine in ${VLM_E2E_ENGINES:-chromium webkitgtk}; do
  phase "browser ($engine)" bash scripts/browser-tests.sh "$engine" "$build" || status=1
done

echo "=== Retries and failures"
grep -h -E '^(RETRY|PASSED ON RETRY|FAILED AGAIN)|^ *not ok|\*\*\*Failed|Timeout' "$phase_logs"/*.log || echo "none"
echo "=== Time per phase"
printf '%s\n' "${phase_times[@]}"
printf '%-22s %5d s\n' total "$SECONDS"
exit $status
