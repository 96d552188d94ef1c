#!/usr/bin/env bash
# Runs every test: host unit, integration and system tests (CTest), the page's unit tests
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
# A test that fails is run once more before it counts: the display and sound tests share a
# loaded 2-core machine with the build. A second failure fails the run.
(cd "$build" && ctest --output-on-failure -j2 --repeat until-pass:2) || status=1
(cd page && HOME="$PWD/../.cache/home" npx vitest run) || status=1
(cd page && HOME="$PWD/../.cache/home" VLM_BUILD_DIR="$build" npm run --silent test:e2e) || status=1
exit $status
