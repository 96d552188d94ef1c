#!/usr/bin/env bash
# One fault of bench/shell/fault-bench.sh, ROUNDS times on one running player (inside
# tests/session/system-session.sh and tests/session/with-demo-station.sh). Each round starts from a
# playing player, puts the fault on, lifts it, and waits up to 60 s for: sound at the sound
# card, the tray reading Stop, every like stored before still stored, and the fault's own
# check (a like made during it delivered exactly once). It appends one line per round to
# RESULTS: "<fault> <round> recovered <seconds> <note>" or "<fault> <round> failed - <why>".
#   playlist-404        the live playlist answers 404 for 15 s
#   segments-stalled    segment requests are held unanswered for 15 s
#   tcp-cut             every TCP connection to the station is cut, again and again, for 15 s
#   station-restart     the station goes away for 3 s and starts again
#   now-playing-hang    now playing never answers for 30 s; a like made meanwhile must arrive
#   website-down-likes  a like is made while the likes endpoint answers 503, then retried
#   quit-during-like    the player quits while its like is held; after a relaunch the like is
#                       retried and the stream played again
#   web-process-kill    the page's web process is killed (SIGKILL)
# Usage: fault-rounds.sh BUILD_DIR FAULT ROUNDS RESULTS
set -euo pipefail
build="$1"; fault="$2"; rounds="$3"; results="$4"
source "$(dirname "$0")/../../tests/session/player-session.sh"
source "$here/sound-session.sh"
likes_path=/wp-json/vlm-like/v1/likes

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }
control() { curl -sf -X "$1" --data-binary "" "$VLM_STATION_CONTROL$2" >/dev/null; }
stored_ids() { "$here/stored-likes.sh" | awk '{ print $2 }' | sort; }
# The recorded like requests for one client like id: "<method> <accepted>" per line.
recorded_for() {
  curl -sf "$VLM_STATION_CONTROL/likes" | node -e '
    let text = "";
    process.stdin.on("data", (c) => (text += c)).on("end", () => {
      for (const like of JSON.parse(text)) {
        if (JSON.parse(like.body).clientLikeId === process.argv[1]) console.log(like.method, like.accepted);
      }
    });' "$1"
}
click_at() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + $1)) $((Y + $2)) click 1
}
press_heart() { click_at $((WIDTH - 62)) $((HEIGHT - 56)); }
toggle_likes_card() { click_at $((WIDTH - 154)) 31; sleep 1; }
# "Retry sync" under the likes card's heading. The card is centred in the window, so each
# liked track (a 68 px row) lifts the button by 34 px; measured for up to a handful of likes.
# The screen before the press is kept in the session folder (retry-<round>.png).
press_retry_all() {
  local count
  count=$("$here/stored-likes.sh" | wc -l)
  import -window root "$VLM_SESSION_DIR/retry-${round:-0}.png" 2>/dev/null || true
  click_at 150 $((212 - 34 * (count > 0 ? count - 1 : 0)))
}
loud_now() {
  local db loud frequency
  read -r db loud frequency < <(level_since 0 1)
  awk -v l="$loud" 'BEGIN { exit !(l >= 0.75) }'
}
# A press the tray misses (its menu is being rewritten) is retried by the caller's wait.
tray_press() { "$here/tray-menu.sh" click "$1" >/dev/null 2>&1 || true; }
tray_reads() { "$here/tray-menu.sh" 2>/dev/null | grep -qx "$1"; }

# new_like: presses the heart until a like more is stored (a press on a track already liked
# removes that like instead); prints the new like's client like id.
new_like() {
  local before after id
  for _ in 1 2 3; do
    before=$(stored_ids)
    press_heart
    sleep 1.5
    after=$(stored_ids)
    id=$(comm -13 <(echo "$before") <(echo "$after") | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
  done
  return 1
}

open_player() {
  start_player "$build"
  trap 'kill $player ${recorder:-} 2>/dev/null || true' EXIT
  wait_for_main_window
  wait_for_tray
  wait_for_page
}

# Until the player plays. The tray reads Play while the page connects or reconnects too, and
# a press then would stop it: give it 20 s first, then press (twice at most).
ensure_playing() {
  wait_for_tray_entry Stop 20 || { tray_press Play; wait_for_tray_entry Stop 60; } ||
    { tray_press Play; wait_for_tray_entry Stop 60; } || return 1
  wait_for_sound 60 >/dev/null
}

# Waits up to 60 s after the fault's end at $1 until sound, tray and stored likes are right
# and $2 (a command) succeeds; sets $took. Fails with $why.
wait_recovered() {
  local lifted="$1" check="${2:-true}" deadline=$((SECONDS + 60))
  why=""
  while [ $SECONDS -lt $deadline ]; do
    sleep 0.5
    if ! loud_now; then why="no sound"; continue; fi
    if ! tray_reads Stop; then why="sound, but the tray reads Play"; continue; fi
    if [ -n "$(comm -23 <(echo "$likes_before") <(stored_ids))" ]; then
      why="a stored like is gone"; continue
    fi
    if ! $check; then why="$check_why"; continue; fi
    took=$(since "$lifted")
    return 0
  done
  return 1
}

# The sound stays: at least half of the next 4 s loud, and the station's tone.
sound_stays() {
  local mark db loud frequency
  mark=$(recording_mark)
  sleep 4
  read -r db loud frequency < <(level_since "$mark")
  awk -v l="$loud" 'BEGIN { exit !(l >= 0.5) }' || { why="sound came back but did not stay ($loud loud)"; return 1; }
  is_tone "$frequency" || { why="not the station's tone ($frequency Hz)"; return 1; }
}

# quiet_seconds FROM TO: how many whole seconds of the recording between the two marks were
# quiet (a note on what the fault did to the sound).
quiet_seconds() {
  local from="$1" to="$2" seconds i quiet=0 db loud frequency
  seconds=$(((to - from) / bytes_per_second))
  for ((i = 0; i < seconds; i++)); do
    read -r db loud frequency < <(tail -c +$((from + i * bytes_per_second + 1)) "$recording" |
      head -c "$bytes_per_second" | node "$here/measure-sound.mjs" -)
    awk -v l="$loud" 'BEGIN { exit !(l < 0.25) }' && quiet=$((quiet + 1))
  done
  echo "$quiet"
}

like_id=""
check_why=""
like_arrived_once() {
  local got
  got=$(recorded_for "$like_id")
  [ "$got" = "POST true" ] && return 0
  check_why="the like made during the fault is recorded as '$(echo "$got" | tr '\n' ';')'"
  return 1
}

open_player
start_recording
trap 'kill $player $recorder 2>/dev/null || true' EXIT
press_play
sleep 2
ensure_playing || { echo "$fault 0 failed - the player never played" >>"$results"; exit 1; }
last_kill=0

for round in $(seq 1 "$rounds"); do
  if ! ensure_playing; then
    echo "$fault $round failed - not playing before the round" | tee -a "$results"
    continue
  fi
  sleep 3
  likes_before=$(stored_ids)
  check=true
  note=""
  mark=$(recording_mark)
  case "$fault" in
    playlist-404)
      control PUT "/routes?path=/hls/radio_velmora/live.m3u8&status=404"
      sleep 15; control POST /reset; lifted=$(now) ;;
    segments-stalled)
      control POST /hls/hold-segments
      sleep 15; control POST /reset; lifted=$(now) ;;
    tcp-cut)
      end=$((SECONDS + 15))
      while [ $SECONDS -lt $end ]; do
        ss -K -t dst 127.0.0.1 dport = :47443 >/dev/null 2>&1 || true
        sleep 0.5
      done
      lifted=$(now) ;;
    station-restart)
      restart_station "$build" 3
      trap 'kill $player $recorder $VLM_STATION_PID 2>/dev/null || true' EXIT
      lifted=$(now) ;;
    now-playing-hang)
      title=$("$here/tray-menu.sh" | head -n 1)
      control PUT "/routes?path=/api/nowplaying/1&hang=1"
      sleep 1
      like_id=$(new_like) || { echo "$fault $round failed - no like could be made" | tee -a "$results"; control POST /reset; continue; }
      likes_before=$(stored_ids)
      liked=$(now)
      note="like-during-hang:none"
      for _ in $(seq 1 50); do
        [ -n "$(recorded_for "$like_id")" ] && { note="like-during-hang:$(since "$liked")s"; break; }
        sleep 0.2
      done
      sleep 25
      control POST /reset; lifted=$(now)
      check_title() {
        [ "$("$here/tray-menu.sh" | head -n 1)" != "$title" ] && like_arrived_once && return 0
        [ -n "$check_why" ] || check_why="now playing never changed after the hang"
        return 1
      }
      check=check_title ;;
    website-down-likes)
      control PUT "/routes?path=$likes_path&status=503"
      like_id=$(new_like) || { echo "$fault $round failed - no like could be made" | tee -a "$results"; control POST /reset; continue; }
      likes_before=$(stored_ids)
      sleep 3
      status=$("$here/stored-likes.sh" | awk -v id="$like_id" '$2 == id { print $1 }')
      note="stored-as:$status"
      control POST /reset; lifted=$(now)
      toggle_likes_card
      press_retry_all
      toggle_likes_card
      check=like_arrived_once ;;
    quit-during-like)
      control PUT "/routes?path=$likes_path&hang=1"
      like_id=$(new_like) || { echo "$fault $round failed - no like could be made" | tee -a "$results"; control POST /reset; continue; }
      likes_before=$(stored_ids)
      sleep 1
      quit_at=$(now)
      tray_press Quit
      for _ in $(seq 1 100); do kill -0 "$player" 2>/dev/null || break; sleep 0.1; done
      if kill -0 "$player" 2>/dev/null; then
        echo "$fault $round failed - the player did not quit within 10 s" | tee -a "$results"
        control POST /reset; continue
      fi
      code=0; wait "$player" || code=$?
      note="quit:$(since "$quit_at")s,status:$code"
      control POST /reset; lifted=$(now)
      open_player
      trap 'kill $player $recorder 2>/dev/null || true' EXIT
      toggle_likes_card
      press_retry_all
      toggle_likes_card
      press_play
      check=like_arrived_once ;;
    web-process-kill)
      # At most three reloads a minute: keep the rounds apart.
      while [ $((SECONDS - last_kill)) -lt 21 ]; do sleep 1; done
      web=$(web_process_pid "$player")
      [ -n "$web" ] || { echo "$fault $round failed - no web process to kill" | tee -a "$results"; continue; }
      kill -KILL "$web"; lifted=$(now); last_kill=$SECONDS ;;
    *) echo "unknown fault '$fault'" >&2; exit 2 ;;
  esac
  mark_lifted=$(recording_mark)
  if wait_recovered "$lifted" "$check" && sound_stays; then
    quiet=$(quiet_seconds "$mark" "$mark_lifted")
    echo "$fault $round recovered $took quiet:${quiet}s ${note}" | tee -a "$results"
  else
    quiet=$(quiet_seconds "$mark" "$mark_lifted")
    echo "$fault $round failed - ${why:-no recovery} (quiet:${quiet}s ${note})" | tee -a "$results"
    control POST /reset || true
  fi
done
