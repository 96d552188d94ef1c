#!/usr/bin/env bash
# The player installed into a throw-away folder is offered 0.1.5 by the demo station.
#   update-test.sh BUILD_DIR good           installs it: the folder is swapped for the new
#                                           bundle and the same process relaunches into the
#                                           new executable
#   update-test.sh BUILD_DIR bad-signature  the archive is signed with another key: the
#                                           installed folder stays byte for byte, the overlay
#                                           shows "Unable to install update."
# Runs inside tests/session/system-session.sh; starts its own demo station on 47443.
set -euo pipefail
source "$(dirname "$0")/../session/player-session.sh"
build="$(cd "$1" && pwd)"
mode="$2"
root="$(cd "$here/../.." && pwd)"
work="$VLM_SESSION_DIR/update-$mode"
rm -rf "$work"
mkdir -p "$work"

# The installed folder: a bundle of its own, made by the install rules (with its manifest).
installed="$work/opt/radio-velmora-player"
cmake --install "$build" --prefix "$installed" >/dev/null
bundle_fields() { cmake -DFOLDER="$1" -P "$root/packaging/check-bundle-manifest.cmake" 2>&1; }

key="$build/demo-update-key/minisign.key"
if [ "$mode" = bad-signature ]; then
  minisign -G -W -f -p "$work/other.pub" -s "$work/other.key" >/dev/null
  key="$work/other.key"
fi
bash "$root/demo-station/update/make-demo-update.sh" "$build" "$work/updates" 0.1.5 "$key" >/dev/null

bash "$root/demo-station/run-demo-station.sh" "$build" --updates "$work/updates" \
  --track-seconds 4 >"$work/station.log" 2>&1 &
station=$!
for _ in $(seq 1 150); do
  curl -s --cacert "$build/demo-tls/ca.pem" -o /dev/null https://127.0.0.1:47443/api/nowplaying/1 && break
  sleep 0.1
done

state_of() { (cd "$1" && find . -printf '%p %y %m %s %l\n' | sort && find . -type f -exec sha256sum {} + | sort); }
before="$(state_of "$installed")"
old_inode=$(stat -c %i "$installed/bin/radio-velmora-player")

"$installed/bin/radio-velmora-player" >"$work/player.out" 2>&1 &
player=$!
trap 'kill $player $station 2>/dev/null || true; wait $player $station 2>/dev/null || true' EXIT
wait_for_main_window

# The offer appears 1.8 s after start (later on a loaded machine). The install button is the
# gold pill at the panel's lower right: wait until its left end shows, then press it.
eval "$(xdotool getwindowgeometry --shell "$window")"
button_shows() {
  import -window root "$work/offer.png"
  local match
  match=$(convert "$work/offer.png" -crop "8x8+$((X + 375))+$((Y + 302))" -scale '1x1!' \
    -fuzz 8% -fill white -opaque '#d6aa57' -format '%[hex:p{0,0}]' info:)
  [ "${match:0:6}" = FFFFFF ]
}
deadline=$((SECONDS + 60))
until button_shows; do
  [ $SECONDS -lt $deadline ] || fail "no update offer shown"
  sleep 0.5
done
sleep 0.5
xdotool mousemove $((X + 412)) $((Y + 306)) click 1

if [ "$mode" = good ]; then
  deadline=$((SECONDS + 60))
  while [ $SECONDS -lt $deadline ]; do
    now_inode=$(stat -L -c %i "/proc/$player/exe" 2>/dev/null || echo gone)
    [ "$now_inode" != "$old_inode" ] && break
    sleep 0.2
  done
  # The new folder lists exactly what it holds, and names the offered version.
  fields="$(bundle_fields "$installed")" || fail "the installed folder is not a whole bundle: $fields"
  [ "$(cut -d' ' -f2 <<<"$fields")" = 0.1.5 ] ||
    fail "the installed folder does not hold the new build ($fields)"
  [ "$(stat -L -c %i "/proc/$player/exe")" = "$(stat -c %i "$installed/bin/radio-velmora-player")" ] ||
    fail "the process did not relaunch into the new executable"
  kill -0 $player || fail "the player ended instead of relaunching"
  wait_for_main_window
  leftovers=$(find "$work/opt" -mindepth 1 -maxdepth 1 ! -name radio-velmora-player)
  [ -z "$leftovers" ] || fail "left behind: $leftovers"
  echo "PASS: installed 0.1.5 and relaunched (pid $player)"
else
  sleep 8
  import -window root "$work/failed.png"
  [ "$(state_of "$installed")" = "$before" ] || fail "the installed folder changed"
  [ "$(stat -L -c %i "/proc/$player/exe")" = "$old_inode" ] || fail "the player relaunched"
  leftovers=$(find "$work/opt" -mindepth 1 -maxdepth 1 ! -name radio-velmora-player)
  [ -z "$leftovers" ] || fail "left behind: $leftovers"
  # The error line is the only red text on the panel: count its pixels there.
  red=$(convert "$work/failed.png" -crop "440x250+$((X + 140))+$((Y + 130))" \
    -fx 'r > 0.55 && r - g > 0.25 ? 1 : 0' -format '%[fx:int(mean*w*h)]' info:)
  [ "$red" -gt 40 ] || fail "no error line in the overlay ($red red pixels)"
  echo "PASS: bad signature refused, folder unchanged, error line shown ($red pixels)"
fi
