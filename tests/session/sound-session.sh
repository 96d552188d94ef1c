# Shared by the sound tests and benchmarks (source it after player-session.sh): records the
# null sink's monitor for the whole run and reads its level, drives the tray menu, and steers
# the demo station. Defines: start_recording, recording_mark,
# level_since, wait_for_sound, wait_for_silence, start_playing, tray_click,
# wait_for_tray_entry, station, place_newest, restart_station.
recording="${VLM_SESSION_DIR:-/tmp}/monitor.raw"
bytes_per_second=88200  # s16le, mono, 44100 Hz

# start_recording [left]: records the sink's monitor into $recording until the shell exits, as
# a mono mix, or with "left" the left channel alone. The web view's audio output can put one
# channel a millisecond behind the other for a while; a mono mix of such a 440 Hz tone reads
# 12 dB low while each channel plays at the right level.
start_recording() {
  local channels=(--channels=1)
  [ "${1:-}" = left ] && channels+=(--channel-map=front-left)
  : >"$recording"
  parec -d vlm_null.monitor --format=s16le --rate=44100 "${channels[@]}" --raw \
    --latency-msec=50 >"$recording" &
  recorder=$!
  on_exit "kill $recorder 2>/dev/null || true"
}

recording_mark() { stat -c %s "$recording"; }

# wait_for_recorded MARK SECONDS: waits until SECONDS of sound were recorded since MARK.
wait_for_recorded() {
  local deadline=$((SECONDS + $2 + 30))
  while [ $(($(recording_mark) - $1)) -lt $(($2 * bytes_per_second)) ]; do
    [ $SECONDS -lt $deadline ] || fail "the recording of the sound card stopped"
    sleep 0.2
  done
}

# level_since MARK [SECONDS]: "<median dBFS> <loud share> <median frequency>" of what was
# recorded since MARK (the last SECONDS of it when given).
level_since() {
  local from="$1" size
  size=$(recording_mark)
  if [ -n "${2:-}" ]; then
    local window=$(($2 * bytes_per_second))
    [ $((size - window)) -gt "$from" ] && from=$((size - window))
  fi
  from=$((from - from % 2))
  # The recording grows meanwhile: tail may outlive head, and its SIGPIPE is no failure.
  { tail -c +$((from + 1)) "$recording" || true; } | head -c $((size - from)) |
    node "$here/measure-sound.mjs" -
}

# is_tone FREQUENCY: the live HLS tone (440 Hz) or the MP3 fallback's (660 Hz). Dropouts on a
# loaded machine cut zero crossings out of a window, so the range spans both, with room.
is_tone() { awk -v f="$1" 'BEGIN { exit !(f > 400 && f < 700) }'; }

# wait_for_loud_share SECONDS CONDITION: waits until the last second recorded meets CONDITION
# (an awk test of its loud share `l`); prints the seconds it took, or fails when the time runs
# out.
wait_for_loud_share() {
  local started=$SECONDS db loud frequency
  while [ $((SECONDS - started)) -lt "$1" ]; do
    sleep 0.5
    read -r db loud frequency < <(level_since 0 1)
    if awk -v l="$loud" "BEGIN { exit !($2) }"; then
      echo $((SECONDS - started))
      return 0
    fi
  done
  return 1
}

# wait_for_sound SECONDS: waits until the last second recorded is loud. (Whether it is the
# station's tone is for the caller to check over a longer stretch: on a loaded machine one
# second may hold a glitch.)
wait_for_sound() { wait_for_loud_share "$1" 'l >= 0.75'; }

# wait_for_silence SECONDS: waits until a whole second recorded is quiet.
wait_for_silence() { wait_for_loud_share "$1" 'l == 0'; }

# Presses the play button: by its selector in a driven player, else in the middle of the full
# view's control bar.
press_play() {
  if [ -n "${page_driver:-}" ]; then
    page click .primary-control || fail "no play button in the window"
    return
  fi
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 56)) click 1
}

# start_playing BUILD_DIR [driven]: starts the player (with "driven", one whose page is driven
# by `page`), records the sink once the page listens and presses play; returns when the tray
# reads Stop and the sink hears the stream.
start_playing() {
  if [ "${2:-}" = driven ]; then
    start_driven_player "$1"
  else
    start_player "$1"
    wait_for_main_window
  fi
  wait_for_tray
  wait_for_page
  start_recording
  press_play
  wait_for_tray_entry Stop 60 || fail "the tray never read Stop after pressing play"
  wait_for_sound 30 >/dev/null || fail "no sound within 30 s of the tray reading Stop"
}

tray_click() { "$here/tray-menu.sh" click "$1" || fail "cannot click the tray entry '$1'"; }

# wait_for_tray_entry LABEL SECONDS: waits until the tray menu has an entry reading LABEL.
wait_for_tray_entry() {
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    "$here/tray-menu.sh" 2>/dev/null | grep -qxF "$1" && return 0
    sleep 0.2
  done
  return 1
}

# station METHOD PATH: one request to the demo station's control interface.
station() {
  curl -sf -X "$1" --data-binary "" "$VLM_STATION_CONTROL$2" >/dev/null ||
    fail "the station refused $1 $2"
}

# place_newest BUILD_DIR MEDIA_DIR POSITION: runs the station's clock ahead so that the newest
# listed segment is the loop's POSITION (counted from 0) in the loop of MEDIA_DIR (the
# station's --media). The player starts about five segments behind it, and each segment lasts
# about 2 s.
place_newest() {
  local loop playlist sequence listed newest
  loop=$(grep -c '\.ts$' "$2/hls/index.m3u8")
  playlist=$(curl -sf --cacert "$1/demo-tls/ca.pem" \
    "$VLM_STATION_ORIGIN/hls/radio_velmora/live.m3u8") || fail "the station serves no live playlist"
  sequence=$(sed -n 's/^#EXT-X-MEDIA-SEQUENCE://p' <<<"$playlist")
  listed=$(grep -c '^seg-' <<<"$playlist")
  newest=$(((sequence + listed - 1) % loop))
  station PUT "/clock?offset_ms=$(((($3 - newest + loop) % loop) * 2000 + 1000))"
}

# restart_station BUILD_DIR DOWN_SECONDS: stops the demo station, leaves its port closed for
# DOWN_SECONDS, then starts it again with the same arguments and waits until it answers.
restart_station() {
  local root ports
  root="$(cd "$here/../.." && pwd)"
  ports="${VLM_STATION_ARGS##*--port-file }"
  kill "$VLM_STATION_PID" 2>/dev/null || true
  while kill -0 "$VLM_STATION_PID" 2>/dev/null; do sleep 0.1; done
  sleep "$2"
  rm -f "$ports"
  # shellcheck disable=SC2086
  bash "$root/demo-station/run-demo-station.sh" "$1" $VLM_STATION_ARGS \
    >>"${VLM_SESSION_DIR:-$1}/demo-station-system.log" 2>&1 &
  VLM_STATION_PID=$!
  on_exit "kill $VLM_STATION_PID 2>/dev/null || true"
  for _ in $(seq 1 150); do
    [ -s "$ports" ] && curl -s --cacert "$1/demo-tls/ca.pem" -o /dev/null \
      "${VLM_STATION_ORIGIN:-https://127.0.0.1:47443}/api/nowplaying/1" && break
    sleep 0.1
  done
  VLM_STATION_CONTROL="http://127.0.0.1:$(cut -d' ' -f2 "$ports")"
}
