#!/usr/bin/env bash
# Runs COMMAND while the demo station serves: on the demo profile's port (47443), or with
# --free-port on a free port of its own, so runs side by side cannot meet (the player then
# has to be the host's test build, which start_player in player-session.sh picks).
# --update-feed: the station also serves an update feed and its archives from a folder COMMAND
# fills (read on every request; while it holds no update.json, the feed offers nothing).
# Usage: with-demo-station.sh BUILD_DIR [--free-port] [--update-feed] COMMAND [ARGS...]
# Exported to COMMAND: VLM_STATION_ORIGIN (the station's https origin), VLM_STATION_CONTROL
# (the origin of its plain-HTTP control interface), VLM_STATION_PID, VLM_STATION_ARGS (what
# restart_station in sound-session.sh passes when it starts the station again, on the same
# port), with --free-port VLM_TEST_STATION_ORIGIN (the origin the test build moves to), and
# with --update-feed VLM_STATION_UPDATES (the feed's folder).
set -euo pipefail
build="$1"; shift
root="$(cd "$(dirname "$0")/../.." && pwd)"
# Inside a session its own folder holds the station's files; two sessions never share them.
files="${VLM_SESSION_DIR:-$build}"
port=47443
feed=()
while :; do
  case "${1:-}" in
    --free-port) port=0; shift ;;
    --update-feed) feed=(--updates "$files/station-updates"); shift ;;
    *) break ;;
  esac
done
source "$root/tests/session/start-station.sh"
ports="$files/demo-station-system.ports"
log="$files/demo-station-system.log"
: >"$log"
start_station "$build" "$ports" "$log" --track-seconds 4 --port $port "${feed[@]}"
trap 'kill $station_pid 2>/dev/null || true; wait $station_pid 2>/dev/null || true' EXIT
tls_port=$station_port
control_port=$station_control_port
export VLM_STATION_ORIGIN="https://127.0.0.1:$tls_port"
export VLM_STATION_CONTROL="http://127.0.0.1:$control_port"
export VLM_STATION_PID=$station_pid
export VLM_STATION_ARGS="--track-seconds 4 --port $tls_port ${feed[*]} --port-file $ports"
[ "$port" = 0 ] && export VLM_TEST_STATION_ORIGIN="$VLM_STATION_ORIGIN"
[ ${#feed[@]} -gt 0 ] && export VLM_STATION_UPDATES="$files/station-updates"
"$@"
