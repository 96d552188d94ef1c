#!/usr/bin/env bash
# System test: the live stream sounds on without a gap, at one level and at its own pitch,
# through what CASE puts in its way:
#   show-hide     the window hidden and shown once a second through the tray's "Menu Bar Only
#                 Mode" for 20 s, then 10 s more
#   48k           a live stream encoded at 48000 Hz (the sink runs at 44100 Hz), 30 s
#   rate-change   a live stream that goes from 44100 to 48000 Hz at a discontinuity, and back
#                 at the loop's wrap; 55 s, both changes heard
# The engine must not have restarted or reset the stream during the run (its console lines,
# which the host copies to player.out), no quiet stretch at the sink may last over MAX_GAP_MS
# (default 4000: on a loaded machine the sound drops out now and then, up to 3.2 s seen, with
# the window left alone and nothing for the engine to notice), no second without a dropout may
# read over 3 dB off the median of such seconds, and every five seconds read 440 Hz within 3 %.
# Usage: steady-sound-test.sh BUILD_DIR CASE [MAX_GAP_MS]
#        (inside tests/session/system-session.sh, demo station running)
set -euo pipefail
build="$1"
case_name="$2"
max_gap_ms="${3:-4000}"
source "$(dirname "$0")/../session/player-session.sh"
source "$here/sound-session.sh"
trap 'echo "FAIL: steady-sound-test.sh line $LINENO: $BASH_COMMAND" >&2' ERR
# The page's console goes to player.out: the engine logs every recovery it makes.
export VLM_PAGE_CONSOLE=1
root="$(cd "$here/../.." && pwd)"
media="$build/demo-media"

# serve_variant VARIANT: the station again on its port, with a live loop of that encoding.
serve_variant() {
  media="$VLM_SESSION_DIR/media-$1"
  "$root/demo-station/media/make-live-variant.sh" "$media" "$build/demo-media" "$1" ||
    fail "cannot make the $1 media"
  VLM_STATION_ARGS="--media $media $VLM_STATION_ARGS"
  restart_station "$build" 0
}

# The engine's lines for each start and each media reset; another start while playing is a
# reconnect.
recoveries() {
  grep -E 'live stream start: start at|Live stream stuck while buffering' \
    "$VLM_SESSION_DIR/player.out" || true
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

# toggle_window COUNT: hides and shows the window through the tray, one change a second
# counted from the first whatever each took; notes in $changes when each was recorded.
toggle_window() {
  local started=$EPOCHREALTIME i
  for i in $(seq 1 "$1"); do
    sleep "$(awk -v s="$started" -v i="$i" -v now="$EPOCHREALTIME" \
      'BEGIN { d = s + i - 1 - now; printf "%.3f", (d > 0 ? d : 0) }')"
    tray_click "Menu Bar Only Mode"
    changes+="$(awk -v b=$(($(recording_mark) - mark)) -v r="$bytes_per_second" \
      'BEGIN { printf "%.2f", b / r }') "
    if [ $((i % 2)) = 1 ]; then wait_for_map IsUnMapped; else wait_for_map IsViewable; fi
  done
  [ "$(map_state)" = IsViewable ] || tray_click "Open Player"
}

# The demo loop's wrap (a discontinuity) has had a silence of its own at times
# (docs/notes/live-stream-engine.md): where a case is not about it, the clock keeps it out of
# the run (play starts after a wrap, the next comes about 40 s later).
case "$case_name" in
  show-hide) newest=9 seconds=30 ;;
  48k) serve_variant 48k; newest=9 seconds=30 ;;
  rate-change)
    serve_variant rate-change
    # The change is listed about 8 s after play and heard about 10 s later; the wrap back
    # follows 30 s after it.
    change=$(awk '$0 == "#EXT-X-DISCONTINUITY" { print n; exit } /\.ts$/ { n++ }' \
      "$media/hls/index.m3u8")
    newest=$((change - 4)) seconds=55 ;;
  *) fail "unknown case '$case_name'" ;;
esac

start_player "$build"
wait_for_main_window
wait_for_tray
wait_for_page
place_newest "$build" "$media" "$newest"
start_recording left
# Through the tray: a pointer click on the window's button right after start was once lost on
# a loaded machine, and how play is started is not what this test is about.
tray_click Play
wait_for_tray_entry Stop 60 || fail "the tray never read Stop after its Play"
wait_for_sound 30 >/dev/null || fail "no sound within 30 s of the tray reading Stop"
wait_for_loud_share 30 'l >= 0.95' >/dev/null || fail "the stream never played a whole second"

mark=$(recording_mark)
mark=$((mark - mark % 2))
recovered_before=$(recoveries | wc -l)
changes=""
[ "$case_name" = show-hide ] && toggle_window 20
wait_for_recorded "$mark" "$seconds"
"$here/tray-menu.sh" | grep -qx Stop || fail "the tray reads Play after the run"

run="$VLM_SESSION_DIR/steady-sound.raw"
# head stops reading before tail has written everything: that broken pipe is expected.
{ tail -c +$((mark + 1)) "$recording" || true; } | head -c $((seconds * bytes_per_second)) >"$run"
read -r longest gaps < <(node "$here/measure-sound.mjs" --gaps "$run")
per_second="$VLM_SESSION_DIR/seconds.txt"
node "$here/measure-sound.mjs" --seconds "$run" >"$per_second"
# Levels and pitch over the whole seconds without a dropout (a dropout is the gap check's).
whole=$(awk '$4 == 1.00' "$per_second")
[ -n "$whole" ] || fail "not one second of the run played without a dropout"
levels=$(cut -d' ' -f2 <<<"$whole" | sort -g)
median=$(sed -n "$((($(wc -l <<<"$levels") + 1) / 2))p" <<<"$levels")
off=$(awk -v m="$median" '$2 < m - 3 || $2 > m + 3 { list = list $1 "s(" $2 ") " }
  END { print (list == "" ? "none" : list) }' <<<"$whole")
# Pitch by five-second blocks of the 50 ms windows without a dropout: a dropout takes
# crossings out of its second (it reads 380-420 Hz), a stream played at the wrong rate moves
# every window of it (48000 Hz taken for 44100 Hz reads 404 Hz).
pitch=$(awk '
  function report(   i, j, t, mid) {
    if (n == 0) return
    for (i = 2; i <= n; i++) for (j = i; j > 1 && f[j - 1] > f[j]; j--) { t = f[j]; f[j] = f[j - 1]; f[j - 1] = t }
    mid = f[int((n + 1) / 2)]
    if (mid < 427 || mid > 453) list = list block * 5 "-" block * 5 + 4 "s(" mid " Hz) "
    n = 0
  }
  int($1 / 5) != block { report(); block = int($1 / 5) }
  $4 >= 0.5 { f[++n] = $5 }
  END { report(); print (list == "" ? "none" : list) }' "$per_second")
echo "$case_name: window changes recorded at s: ${changes:-none}"
echo "$case_name: $seconds s, longest quiet stretch ${longest} ms (stretches at s+ms: $gaps);" \
  "$(wc -l <<<"$whole") whole seconds, level median $median dBFS, over 3 dB off: $off;" \
  "five seconds off 440 Hz: $pitch"
recovered=$(recoveries | tail -n +$((recovered_before + 1)) | sed 's/.*CONSOLE [A-Z]* //')
[ -z "$recovered" ] || fail "the engine recovered the stream during the run: $recovered"
[ "$longest" -le "$max_gap_ms" ] || fail "a quiet stretch of $longest ms (limit $max_gap_ms ms)"
awk -v l="$median" 'BEGIN { exit !(l > -40) }' || fail "no sound ($median dBFS)"
[ "$off" = none ] || fail "the level moved: $off against the median $median dBFS"
[ "$pitch" = none ] || fail "the tone is off its pitch: $pitch"
echo "PASS: $case_name: the sound went on at one level and pitch"
