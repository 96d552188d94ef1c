#!/usr/bin/env bash
# The player installed into a throw-away folder is offered 0.1.5 by the demo station.
#   update-test.sh BUILD_DIR good           installs it: the folder is swapped for the new
#                                           bundle and the same process relaunches into the
#                                           new executable
#   update-test.sh BUILD_DIR bad-signature  the archive is signed with another key: the
#                                           installed folder stays byte for byte, the overlay
#                                           shows "Unable to install update."
# The installed copy runs the host's test build, so the overlay is pressed and read by selector;
# the update it is offered is the shipped build. Runs inside tests/session/system-session.sh and
# with-demo-station.sh --free-port --update-feed.
set -euo pipefail
source "$(dirname "$0")/../session/player-session.sh"
build="$(cd "$1" && pwd)"
mode="$2"
root="$(cd "$here/../.." && pwd)"
work="$VLM_SESSION_DIR/update-$mode"
rm -rf "$work"
mkdir -p "$work"
# A failure keeps a picture of the screen in the session folder.
fail() {
  import -window root "$VLM_SESSION_DIR/failure.png" 2>/dev/null || true
  echo "FAIL: $* (screen: $VLM_SESSION_DIR/failure.png)" >&2
  exit 1
}
bundle_fields() { cmake -DFOLDER="$1" -P "$root/packaging/check-bundle-manifest.cmake" 2>&1; }

# The installed folder: a bundle of its own, made by the install rules (with its manifest).
# Only here, its program is then replaced by the test build, the one build a WebDriver may
# drive and that follows the station to its port. It takes the program's own place: the
# manifest lists the folder exactly as before, and the relaunch after an update, which runs the
# program's path again, starts the new folder's shipped build.
installed="$work/opt/radio-velmora-player"
program="$installed/bin/radio-velmora-player"
cmake --install "$build" --prefix "$installed" >/dev/null
install -m 755 "$build/test-bin/radio-velmora-player-under-test" "$program"
fields="$(bundle_fields "$installed")" || fail "the test install is not a whole bundle: $fields"

key="$build/demo-update-key/minisign.key"
if [ "$mode" = bad-signature ]; then
  minisign -G -W -f -p "$work/other.pub" -s "$work/other.key" >/dev/null
  key="$work/other.key"
fi
VLM_DEMO_UPDATE_ORIGIN="$VLM_STATION_ORIGIN" bash "$root/demo-station/update/make-demo-update.sh" \
  "$build" "$VLM_STATION_UPDATES" 0.1.5 "$key" >/dev/null

state_of() { (cd "$1" && find . -printf '%p %y %m %s %l\n' | sort && find . -type f -exec sha256sum {} + | sort); }
before="$(state_of "$installed")"
old_inode=$(stat -c %i "$program")
leftovers() { find "$work/opt" -mindepth 1 -maxdepth 1 ! -name radio-velmora-player; }

start_driven_player "$build" "$program"
# The offer comes 1.8 s after the page starts (later on a loaded machine).
page --within 60 wait ".update-panel h2" "Version 0.1.5" || fail "no offer of 0.1.5 shown"
page click .update-install Install || fail "cannot press the overlay's Install"

if [ "$mode" = good ]; then
  deadline=$((SECONDS + 60))
  until [ "$(stat -L -c %i "/proc/$player/exe" 2>/dev/null || echo gone)" != "$old_inode" ]; do
    [ $SECONDS -lt $deadline ] || fail "the player never relaunched (see $VLM_SESSION_DIR/player.out)"
    sleep 0.2
  done
  # The driven page went with the process it ran in; the new one is the shipped build.
  stop_page_driver
  # The new folder lists exactly what it holds, and names the offered version.
  fields="$(bundle_fields "$installed")" || fail "the installed folder is not a whole bundle: $fields"
  [ "$(cut -d' ' -f2 <<<"$fields")" = 0.1.5 ] ||
    fail "the installed folder does not hold the new build ($fields)"
  [ "$(stat -L -c %i "/proc/$player/exe")" = "$(stat -c %i "$program")" ] ||
    fail "the process did not relaunch into the new executable"
  kill -0 "$player" || fail "the player ended instead of relaunching"
  wait_for_main_window
  [ -z "$(leftovers)" ] || fail "left behind: $(leftovers)"
  echo "PASS: installed 0.1.5 and relaunched (pid $player)"
else
  if ! page --within 60 wait .update-error "Unable to install update."; then
    [ "$(stat -L -c %i "/proc/$player/exe")" = "$old_inode" ] ||
      fail "the player installed the build signed with another key and relaunched"
    fail "no error line in the overlay: $(page texts '.update-panel > *' | paste -sd ';')"
  fi
  [ "$(state_of "$installed")" = "$before" ] || fail "the installed folder changed"
  [ "$(stat -L -c %i "/proc/$player/exe")" = "$old_inode" ] || fail "the player relaunched"
  [ -z "$(leftovers)" ] || fail "left behind: $(leftovers)"
  echo "PASS: bad signature refused, folder unchanged, error line shown"
fi
