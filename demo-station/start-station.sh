# shellcheck shell=bash
# Starting the demo station in the background and waiting until it answers, for the run
# command, the system tests and the benches (source it). Defines start_station.

station_lib_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# start_station BUILD PORTS_FILE LOG [STATION_ARGS...]: starts the demo station of BUILD in the
# background (port 47443 unless STATION_ARGS name another, --port 0 for a free one; its output
# appended to LOG) and returns once it answers over TLS. Sets station_pid, station_port and
# station_control_port; fails with the station's log when it does not come up within 15 s.
start_station() {
  local build="$1" ports="$2" log="$3"
  shift 3
  rm -f "$ports"
  bash "$station_lib_root/demo-station/run-demo-station.sh" "$build" --port-file "$ports" "$@" \
    >>"$log" 2>&1 &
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
  kill "$station_pid" 2>/dev/null || true
  echo "the demo station did not start:" >&2
  cat "$log" >&2
  return 1
}
