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
# phase NAME COMMAND...: runs COMMAND, prints and keeps how long it took; answers its status.
phase() {
  local name="$1" started=$SECONDS result=0
  shift
  echo "=== $name"
  "$@" || result=$?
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

# The page's browser tests for one engine, in a throw-away desktop session (Xvfb, the
# PulseAudio null sink), which WebKitGTK needs and Chromium gets too so both play alike.
browser_tests() {
  scripts/system-session.sh "$build/test-sessions/e2e-$1" -- \
    env VLM_E2E_ENGINE="$1" VLM_BUILD_DIR="$build" bash -c 'cd page && npm run --silent test:e2e'
}

status=0
phase lint bash scripts/lint.sh || status=1
# Tests without a display or sound server run once: a failure is a failure.
phase "host tests" bash -c "cd '$build' && ctest --output-on-failure -j2 -LE 'display|root-install'" || status=1
# Tests labelled "display" drive Xvfb, a window manager, D-Bus and PulseAudio on a loaded
# machine; one that fails gets one more run, and every such retry is named in the output.
phase "display tests" bash scripts/ctest-retry-display.sh "$build" || status=1
# The host's unit and integration tests once more, built with ASan and UBSan (build-asan).
phase sanitized env VLM_PAGE_DIST="$build/page-dist" bash scripts/test-sanitized.sh || status=1
phase vitest bash -c "cd page && HOME='$root/.cache/home' npx vitest run" || status=1
for engine in ${VLM_E2E_ENGINES:-chromium webkitgtk}; do
  phase "browser ($engine)" browser_tests "$engine" || status=1
done

echo "=== Time per phase"
printf '%s\n' "${phase_times[@]}"
printf '%-22s %5d s\n' total "$SECONDS"
exit $status
