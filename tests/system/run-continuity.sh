#!/usr/bin/env bash
# Runs the long continuity test (ten minutes by default; not part of scripts/test.sh) in its
# own desktop session against the demo station. Run it in a private network namespace when
# other tests may hold port 47443.
# Usage: tests/system/run-continuity.sh [BUILD_DIR] [SECONDS] [MAX_GAP]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
exec "$root/tests/session/system-session.sh" "$build/test-sessions/continuity" -- \
  "$here/../session/with-demo-station.sh" "$build" "$here/continuity-test.sh" "$build" "${@:2}"
