#!/usr/bin/env bash
# Prints the demo station's CPU use while one client pulls the MP3 stream and another polls the
# live HLS playlist and fetches each new segment, for SECONDS (default 10).
#   bench/demo-station/stream-cpu.sh [BUILD_DIR (default build-demo)] [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/bench/lib/session.sh"
build="$(cd "${1:-$root/build-demo}" && pwd)"
seconds="${2:-10}"
binary="$build/demo-station/vlm-demo-station"
[ -x "$binary" ] || { echo "stream-cpu.sh: build vlm-demo-station in $build first" >&2; exit 1; }

run="$build/.test-runs/bench-demo-station.$$"
mkdir -p "$run"
station_pid=""
mp3_pid=""
cleanup() {
  [ -n "$mp3_pid" ] && kill "$mp3_pid" 2>/dev/null || true
  [ -n "$station_pid" ] && kill "$station_pid" 2>/dev/null && wait "$station_pid" 2>/dev/null || true
  rm -rf "$run"
}
trap cleanup EXIT

# Any free port: the bench needs no session and may run beside one.
start_station "$build" "$run/ports" "$run/station.log" --port 0
origin="https://127.0.0.1:$station_port"
fetch() { curl -sS --cacert "$build/demo-tls/ca.pem" "$@"; }

ticks() { awk '{print $14 + $15}' "/proc/$station_pid/stat"; }
hz=$(getconf CLK_TCK)

start_ticks=$(ticks)
start_ns=$(date +%s%N)

fetch -o "$run/stream.mp3" --max-time "$seconds" "$origin/listen/radio_velmora/vlm.mp3" 2>/dev/null &
mp3_pid=$!

segments=0
seen=""
end=$(( $(date +%s) + seconds ))
while [ "$(date +%s)" -lt "$end" ]; do
  for name in $(fetch "$origin/hls/radio_velmora/live.m3u8" | grep -v '^#'); do
    case " $seen " in *" $name "*) continue ;; esac
    fetch -o /dev/null "$origin/hls/radio_velmora/$name"
    seen="$seen $name"
    segments=$((segments + 1))
  done
  sleep 1
done
wait "$mp3_pid" 2>/dev/null || true
mp3_pid=""

end_ticks=$(ticks)
end_ns=$(date +%s%N)
mp3_bytes=$(stat -c %s "$run/stream.mp3" 2>/dev/null || echo 0)
awk -v t=$((end_ticks - start_ticks)) -v hz="$hz" -v ns=$((end_ns - start_ns)) \
    -v bytes="$mp3_bytes" -v segs="$segments" 'BEGIN {
  wall = ns / 1e9
  printf "demo station CPU: %.2f %% of one core over %.1f s (%d ticks at %d Hz)\n", 100 * t / hz / wall, wall, t, hz
  printf "MP3 received: %d bytes (%.1f kB/s); HLS segments fetched: %d\n", bytes, bytes / wall / 1000, segs
}'
