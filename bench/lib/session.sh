# Shared by the benchmarks (source it): the throw-away desktop session and the demo station a
# bench runs beside, started through the system tests' own helpers so that no bench keeps a
# copy of that start-up. Defines: bench_session, bench_session_alone, start_station.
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

# start_station BUILD PORTS_FILE LOG [STATION_ARGS...]: starts the demo station of BUILD in the
# background (port 47443 unless STATION_ARGS name another; its output appended to LOG) and
# returns once it answers over TLS. Sets station_pid, station_port and station_control_port;
# fails with the station's log when it does not come up within 15 s.
start_station() {
  local build="$1" ports="$2" log="$3"
  shift 3
  rm -f "$ports"
  bash "$bench_root/demo-station/run-demo-station.sh" "$build" --port-file "$ports" "$@" >>"$log" 2>&1 &
  station_pid=$!
  local _
  for _ in $(seq 1 150); do
    if [ -s "$ports" ]; then
      read -r station_port station_control_port <"$ports"
      curl -s --cacert "$build/demo-tls/ca.pem" -o /dev/null \
        "https://127.0.0.1:$station_port/api/nowplaying/1" && return 0
    fi
    kill -0 "$station_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the demo station did not start:" >&2
  cat "$log" >&2
  return 1
}
