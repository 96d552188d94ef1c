#!/usr/bin/env bash
# System test: the live stream sounds on, at one level, while the window is hidden and shown
# once a second through the tray's "Menu Bar Only Mode" for TOGGLE_SECONDS (default 20), and
# for SETTLE_SECONDS (default 10) after. No quiet stretch at the sink may last over MAX_GAP_MS
# (default 300), and no second may read more than 3 dB off the run's median level.
# Usage: show-hide-test.sh BUILD_DIR [TOGGLE_SECONDS] [SETTLE_SECONDS] [MAX_GAP_MS]
#        (inside tests/session/system-session.sh, demo station running)
set -euo pipefail
build="$1"
toggles="${2:-20}"
settle="${3:-10}"
max_gap_ms="${4:-300}"
source "$(dirname "$0")/../session/player-session.sh"
source "$here/sound-session.sh"
trap 'echo "FAIL: show-hide-test.sh line $LINENO: $BASH_COMMAND" >&2' ERR
# The page's console goes to player.out: the engine logs every recovery it makes.
export VLM_PAGE_CONSOLE=1

# The demo loop wraps (a discontinuity) every 59.9 s, and the wrap has a silence of its own
# at times (docs/notes/live-stream-engine.md). The station's clock is set so that the newest
# listed segment is the loop's tenth when play is pressed: the player starts after the wrap and
# the next one reaches it about 40 s later, after the run.
station_playlist() {
  curl -sf --cacert "$build/demo-tls/ca.pem" "$VLM_STATION_ORIGIN/hls/radio_velmora/live.m3u8"
}
place_loop() {
  local loop playlist sequence listed newest
  loop=$(grep -c '^seg' "$build/demo-media/hls/index.m3u8")
  playlist=$(station_playlist) || fail "the station serves no live playlist"
  sequence=$(sed -n 's/^#EXT-X-MEDIA-SEQUENCE://p' <<<"$playlist")
  listed=$(grep -c '^seg-' <<<"$playlist")
  newest=$(((sequence + listed - 1) % loop))
  # Segments are 2 s long; going 2 s too far either way changes nothing that matters here.
  station PUT "/clock?offset_ms=$((((9 - newest + loop) % loop) * 2000 + 1000))"
}

map_state() { xwininfo -id "$window" | awk '/Map State:/ {print $3}'; }
# wait_for_map STATE: the window reaches the X map state within 5 s.
wait_for_map() {
  local deadline=$((SECONDS + 5))
  while [ "$(map_state)" != "$1" ]; do
    [ $SECONDS -lt $deadline ] || fail "the window did not become $1"
    sleep 0.05
  done
}

start_player "$build"
wait_for_main_window
wait_for_tray
wait_for_page
place_loop
start_recording left
press_play
wait_for_tray_entry Stop 60 || fail "the tray never read Stop after pressing play"
wait_for_sound 30 >/dev/null || fail "no sound within 30 s of the tray reading Stop"
wait_for_loud_share 30 'l >= 0.95' >/dev/null || fail "the stream never played a whole second"

mark=$(recording_mark)
mark=$((mark - mark % 2))
started=$EPOCHREALTIME
changes=""
for i in $(seq 1 "$toggles"); do
  # One change a second, counted from the first, whatever each one took.
  sleep "$(awk -v s="$started" -v i="$i" -v now="$EPOCHREALTIME" \
    'BEGIN { d = s + i - 1 - now; printf "%.3f", (d > 0 ? d : 0) }')"
  tray_click "Menu Bar Only Mode"
  changes+="$(awk -v b=$(($(recording_mark) - mark)) -v r="$bytes_per_second" 'BEGIN { printf "%.2f", b / r }') "
  if [ $((i % 2)) = 1 ]; then wait_for_map IsUnMapped; else wait_for_map IsViewable; fi
done
[ "$(map_state)" = IsViewable ] || tray_click "Open Player"
total=$((toggles + settle))
wait_for_recorded "$mark" "$total"
"$here/tray-menu.sh" | grep -qx Stop || fail "the tray reads Play after the run"

window_file="$VLM_SESSION_DIR/show-hide.raw"
# head stops reading before tail has written everything: that broken pipe is expected.
{ tail -c +$((mark + 1)) "$recording" || true; } | head -c $((total * bytes_per_second)) >"$window_file"
read -r longest gaps < <(node "$here/measure-sound.mjs" --gaps "$window_file")
node "$here/measure-sound.mjs" --seconds "$window_file" >"$VLM_SESSION_DIR/seconds.txt"
levels=$(cut -d' ' -f2 "$VLM_SESSION_DIR/seconds.txt" | sort -g)
median=$(sed -n "$((($(wc -l <<<"$levels") + 1) / 2))p" <<<"$levels")
low=$(head -n 1 <<<"$levels")
high=$(tail -n 1 <<<"$levels")
off=$(awk -v m="$median" '$2 < m - 3 || $2 > m + 3 { list = list $1 "s " }
  END { print (list == "" ? "none" : list) }' "$VLM_SESSION_DIR/seconds.txt")
read -r _ _ frequency < <(node "$here/measure-sound.mjs" "$window_file")
echo "window changes recorded at s: ${changes:-none}"
echo "$toggles changes then ${settle} s: longest quiet stretch ${longest} ms (stretches at s+ms: $gaps);" \
  "level median $median dBFS (seconds from $low to $high; off by over 3 dB: $off); $frequency Hz"
[ "$longest" -le "$max_gap_ms" ] || fail "a quiet stretch of $longest ms (limit $max_gap_ms ms)"
[ "$off" = none ] || fail "the level moved: seconds $off are over 3 dB off the median $median dBFS"
awk -v l="$median" 'BEGIN { exit !(l > -40) }' || fail "no sound ($median dBFS)"
is_tone "$frequency" || fail "the sound is not the station's tone ($frequency Hz)"
echo "PASS: sound continuous and level steady through $toggles window changes"
