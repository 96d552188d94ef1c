#!/usr/bin/env bash
# Runs COMMAND while the demo station serves the demo profile's port (47443).
# Usage: with-demo-station.sh BUILD_DIR COMMAND [ARGS...]
# Exported to COMMAND: VLM_STATION_CONTROL (the origin of the station's plain-HTTP control
# interface), VLM_STATION_PID, and VLM_STATION_ARGS (what restart_station in
# sound-session.sh passes when it starts the station again).
set -euo pipefail
build="$1"; shift
root="$(cd "$(dirname "$0")/../.." && pwd)"
log="$build/demo-station-system.log"
ports="$build/demo-station-system.ports"
rm -f "$ports"
export VLM_STATION_ARGS="--track-seconds 4 --port-file $ports"
# shellcheck disable=SC2086
bash "$root/demo-station/run-demo-station.sh" "$build" $VLM_STATION_ARGS >"$log" 2>&1 &
station=$!
trap 'kill $station 2>/dev/null || true; wait $station 2>/dev/null || true' EXIT
for _ in $(seq 1 150); do
  [ -s "$ports" ] && curl -s --cacert "$build/demo-tls/ca.pem" -o /dev/null https://127.0.0.1:47443/api/nowplaying/1 && break
  kill -0 $station 2>/dev/null || { echo "demo station did not start:" >&2; cat "$log" >&2; exit 1; }
  sleep 0.1
done
read -r _ control_port <"$ports" || { echo "demo station wrote no port file" >&2; exit 1; }
export VLM_STATION_CONTROL="http://127.0.0.1:$control_port"
export VLM_STATION_PID=$station
"$@"
