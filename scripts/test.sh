#!/usr/bin/env bash
# Runs every test: host unit, integration and system tests (CTest), the host's unit and
# integration tests again under AddressSanitizer and UBSan, the page's unit tests
# (Vitest) and its browser tests (Chromium against the demo station), and the format and
# lint checks (scripts/lint.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
bash scripts/build.sh
build="$PWD/${VLM_BUILD_DIR:-build}"

# Keep every tool's writes inside the work tree.
mkdir -p .cache/tmp .cache/home
export TMPDIR="$PWD/.cache/tmp" npm_config_cache="$PWD/.cache/npm"

status=0
bash scripts/lint.sh || status=1
# Tests without a display or sound server run once: a failure is a failure.
(cd "$build" && ctest --output-on-failure -j2 -LE "display|root-install") || status=1
# Tests labelled "display" drive Xvfb, a window manager, D-Bus and PulseAudio on a loaded
# machine; one that fails gets one more run, and every such retry is named in the output.
bash scripts/ctest-retry-display.sh "$build" || status=1
# The host's unit and integration tests once more, built with ASan and UBSan (build-asan).
VLM_PAGE_DIST="$build/page-dist" bash scripts/test-sanitized.sh || status=1
(cd page && HOME="$PWD/../.cache/home" npx vitest run) || status=1
(cd page && HOME="$PWD/../.cache/home" VLM_BUILD_DIR="$build" npm run --silent test:e2e) || status=1
exit $status
