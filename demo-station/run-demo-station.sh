#!/usr/bin/env bash
# Starts the demo station of a build folder on https://127.0.0.1:47443 with that build's demo
# certificate and media. Extra arguments go to the station (e.g. --port-file FILE,
# --track-seconds 10, or --port 0 for any free port: a later --port wins).
#   demo-station/run-demo-station.sh build [args...]
set -euo pipefail
build="${1:?usage: run-demo-station.sh BUILD_DIR [args...]}"
shift
build="$(cd "$build" && pwd)"
binary="$build/demo-station/vlm-demo-station"
for needed in "$binary" "$build/demo-tls/server.pem" "$build/demo-tls/server.key" "$build/demo-media/hls/index.m3u8"; do
  if [ ! -e "$needed" ]; then
    echo "run-demo-station.sh: $needed is missing; build the target vlm-demo-station in $build first" >&2
    exit 1
  fi
done
exec "$binary" --cert "$build/demo-tls/server.pem" --key "$build/demo-tls/server.key" \
  --media "$build/demo-media" --port 47443 "$@"
