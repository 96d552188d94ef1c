#!/usr/bin/env bash
# The player on an X11 desktop next to a Wayland one, in one run, alternating: start-up (exec
# -> the window shown, and -> the page's first track in the tray menu) and CPU of the whole
# process tree while playing with the window shown, with the host's and the web process's
# shares of it, and beside it the display server's own CPU over the same time (Xvfb or sway:
# on X11 the server draws what the player sends, on Wayland the player fills the buffers).
#   bench/playback/desktop-sessions.sh BUILD_DIR [ROUNDS=3] [SECONDS=20]
# Each round starts a fresh X11 session (tests/session/system-session.sh) and a fresh Wayland one
# (tests/session/wayland-session.sh, as an unprivileged user when run as root), each with a demo
# station of its own on a free port and the host's test build pointed at it. Prints one line
# per launch, then the medians per desktop, with the load average.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:?usage: desktop-sessions.sh BUILD_DIR [ROUNDS] [SECONDS]}" && pwd)"
rounds="${2:-3}" seconds="${3:-20}"
[ -x "$build/test-bin/radio-velmora-player-under-test" ] ||
  { echo "desktop-sessions: build the test build (VLM_BUILD_TESTS) in $build first" >&2; exit 1; }

if [ -z "${VLM_BENCH_DESKTOP:-}" ]; then
  results="$build/bench-sessions/desktop-sessions.txt"
  mkdir -p "$(dirname "$results")"
  : >"$results"
  chmod 666 "$results"
  echo "desktop  launch  window_ms  page_ms  cpu_playing_shown_%  host_%  web_%  display_server_%  load"
  for round in $(seq 1 "$rounds"); do
    for desktop in x11 wayland; do
      session="$root/tests/session/system-session.sh"
      [ "$desktop" = wayland ] && session="$root/tests/session/wayland-session.sh"
      runner=("$session" "$build/bench-sessions/desktop-$desktop")
      if [ "$desktop" = wayland ]; then
        # The station stays with the caller; the Wayland session may run as another user.
        VLM_BENCH_DESKTOP=$desktop VLM_BENCH_RESULTS="$results" VLM_BENCH_SECONDS="$seconds" \
          "$root/tests/session/with-demo-station.sh" "$build" --free-port \
          "${runner[@]}" -- bash "$0" "$build" >/dev/null 2>&1 || true
      else
        VLM_BENCH_DESKTOP=$desktop VLM_BENCH_RESULTS="$results" VLM_BENCH_SECONDS="$seconds" \
          "${runner[@]}" -- "$root/tests/session/with-demo-station.sh" "$build" --free-port \
          bash "$0" "$build" >/dev/null 2>&1 || true
      fi
      line=$(tail -n 1 "$results")
      case "$line" in "$desktop "*) ;; *) line="$desktop failed" ;; esac
      printf '%-8s %-6s %s  %s\n' "${line%% *}" "$round" "${line#* }" "$(cut -d' ' -f1 /proc/loadavg)"
    done
  done
  for desktop in x11 wayland; do
    grep "^$desktop " "$results" | awk -v d="$desktop" '
      { w[NR] = $2; p[NR] = $3; c[NR] = $4; h[NR] = $5; v[NR] = $6; s[NR] = $7 }
      function median(a, n,   i, j, t) {
        for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
      }
      END { if (NR) printf "median %-8s window %d ms, page %d ms, CPU playing shown %.1f %% (host %.1f, web %.1f), display server %.1f %%\n",
                          d, median(w, NR), median(p, NR), median(c, NR), median(h, NR), median(v, NR), median(s, NR) }'
  done
  exit 0
fi

# Inside one session: launch, wait for the window and the page, play, measure.
source "$root/tests/session/player-session.sh"
source "$root/tests/session/sound-session.sh"
source "$root/bench/playback/process-tree.sh"
now_ms() { date +%s%3N; }
window_shown() {
  if [ "$VLM_BENCH_DESKTOP" = wayland ]; then
    swaymsg -t get_tree | grep -q '"app_id": "example.radiovelmora.player"'
  else
    xdotool search --onlyvisible --name '^Radio Velmora$' >/dev/null 2>&1
  fi
}
# The page has reported a track once the tray's title names one other than the station.
page_reported() {
  local title
  title=$("$here/tray-menu.sh" 2>/dev/null | head -n 1 || true)
  [[ "$title" == "Now Playing: "* ]] && [ "$title" != "Now Playing: Radio Velmora" ]
}
# A launch that never gets there is reported as failed by the caller, not waited on forever.
deadline_ms=$(($(now_ms) + 60000))
started=$(now_ms)
start_player "$build"
until window_shown; do [ "$(now_ms)" -lt $deadline_ms ] || exit 1; sleep 0.02; done
window_ms=$(($(now_ms) - started))
until page_reported; do [ "$(now_ms)" -lt $deadline_ms ] || exit 1; sleep 0.05; done
page_ms=$(($(now_ms) - started))
start_recording
tray_click Play
wait_for_sound 30 >/dev/null || exit 1
sleep 3 # past the start's own work
# The session's display server: a child of one of this script's ancestors (the session script).
display_server() {
  local process=$$ found
  while [ "$process" -gt 1 ]; do
    found=$(pgrep -P "$process" -x "$1" | head -n 1 || true)
    [ -n "$found" ] && { echo "$found"; return 0; }
    process=$(awk '/^PPid:/ { print $2 }' "/proc/$process/status")
  done
  return 1
}
server=$(display_server "$([ "$VLM_BENCH_DESKTOP" = wayland ] && echo sway || echo Xvfb)") || exit 1
server_before=$(process_ticks "$server")
measure_cpu "$player" "$VLM_BENCH_SECONDS"
server_after=$(process_ticks "$server")
share() { awk -v name="$1" '$3 ~ "^" name { s += $1 } END { printf "%.1f", s }' <<<"$processes"; }
server_cpu=$(awk -v b="$server_before" -v a="$server_after" -v s="$VLM_BENCH_SECONDS" \
  -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.1f", (a - b) * 100 / hz / s }')
echo "$VLM_BENCH_DESKTOP $window_ms $page_ms $cpu $(share radio-velmora) $(share WebKitWebProc)" \
  "$server_cpu" >>"$VLM_BENCH_RESULTS"
