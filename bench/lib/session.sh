# Shared by the benchmarks (source it): the throw-away desktop session and the demo station a
# bench runs beside, started through the system tests' own helpers so that no bench keeps a
# copy of that start-up. Defines: bench_session, bench_session_alone, and start_station (the
# demo station's own).
bench_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# bench_session BUILD NAME COMMAND...: replaces this shell with COMMAND run in a fresh desktop
# session (its folder BUILD/bench-sessions/NAME, emptied first) while the demo station serves
# port 47443 the way the system tests start it.
bench_session() {
  local build="$1" name="$2"
  shift 2
  exec "$bench_root/scripts/system-session.sh" "$build/bench-sessions/$name" -- \
    "$bench_root/tests/system/with-demo-station.sh" "$build" "$@"
}

# bench_session_alone BUILD NAME COMMAND...: the same session without the station, for a
# bench that starts it itself with start_station (other ports or options, or restarts).
bench_session_alone() {
  local build="$1" name="$2"
  shift 2
  exec "$bench_root/scripts/system-session.sh" "$build/bench-sessions/$name" -- "$@"
}

# start_station: see demo-station/start-station.sh.
source "$bench_root/demo-station/start-station.sh"
