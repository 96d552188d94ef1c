#!/usr/bin/env bash
# Launches the player COUNT times (default 200) against a demo station whose now playing and
# likes never answer, quitting each while those requests are under way; prints how many
# launches registered no tray item and how many ended with a status other than 0 or wrote to
# standard error (both should be 0).
#   bench/shell/quit-launches.sh [build] [count]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
count="${2:-200}"
source "$root/bench/lib/session.sh"
bench_session "$build" quit-launches "$root/tests/shell/quit-test.sh" "$build" "$count"
