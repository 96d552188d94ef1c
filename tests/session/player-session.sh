# Shared by the system tests and benchmarks (source it): starts the player of BUILD_DIR and
# finds its main window. Defines: fail, on_exit, start_player, start_driven_player, stop_page_driver,
# page, press, wait_for_main_window, wait_for_tray, web_process_pid, expect_web_sandbox,
# wait_for_page, put_track_on_air.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

fail() { echo "FAIL: $*" >&2; exit 1; }

# on_exit COMMAND: runs COMMAND when the shell exits, before whatever was set to run then.
# Every helper that starts something adds its stop this way, so none drops another's.
on_exit() {
  local earlier
  earlier=$(trap -p EXIT | sed -e "s/^trap -- '//" -e "s/' EXIT$//")
  # shellcheck disable=SC2064
  trap "$1${earlier:+; $earlier}" EXIT
}

# start_player BUILD_DIR: runs the player in the background as $player, stopped on exit. When
# the demo station runs on a port of its own (VLM_TEST_STATION_ORIGIN, with-demo-station.sh
# --free-port), that is the host's test build, which can be pointed there.
start_player() {
  local binary="$1/bin/radio-velmora-player"
  [ -n "${VLM_TEST_STATION_ORIGIN:-}" ] && binary="$1/test-bin/radio-velmora-player-under-test"
  "$binary" >"${VLM_SESSION_DIR:-/tmp}/player.out" 2>&1 &
  player=$!
  on_exit stop_player
}

stop_player() {
  kill "$player" 2>/dev/null || true
  wait "$player" 2>/dev/null || true
  stop_page_driver
}

# Ends WebKitWebDriver, e.g. once the driven process has replaced itself with another program.
stop_page_driver() {
  if [ -n "${page_driver:-}" ]; then
    kill "$page_driver" 2>/dev/null || true
    wait "$page_driver" 2>/dev/null || true
    page_driver=""
  fi
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# start_driven_player BUILD_DIR [PROGRAM]: the host's test build (BUILD_DIR's, or a copy of it
# at PROGRAM) with its page open to WebKitWebDriver, and a WebDriver session on it once the
# window shows; `page` then drives the page. Sets $player and $window; both are stopped on exit.
start_driven_player() {
  local inspector driver_port
  inspector=$(free_port)
  WEBKIT_INSPECTOR_SERVER="127.0.0.1:$inspector" \
    "${2:-$1/test-bin/radio-velmora-player-under-test}" --automation \
    >"${VLM_SESSION_DIR:-/tmp}/player.out" 2>&1 &
  player=$!
  on_exit stop_player
  driver_port=$(free_port)
  WebKitWebDriver --port="$driver_port" --target="127.0.0.1:$inspector" \
    >>"${VLM_SESSION_DIR:-/tmp}/webdriver.out" 2>&1 &
  page_driver=$!
  export VLM_PAGE_DRIVER="http://127.0.0.1:$driver_port"
  export VLM_PAGE_SESSION="${VLM_SESSION_DIR:-/tmp}/webdriver-session"
  wait_for_main_window
  page open || fail "no WebDriver session on the player's page (see $VLM_SESSION_DIR/webdriver.out)"
}

# page COMMAND ARGS...: one command to the driven player's page (tests/session/player-page.mjs).
page() { node "$here/player-page.mjs" "$@"; }

# press SELECTOR [TEXT]: a real pointer click (xdotool) in the middle of the page's element.
# For controls that hide or close the window: WebDriver's own click waits for the page to take
# the release, which a hidden window never does.
press() {
  local at x y scale
  at=$(page centre "$@") || return 1
  read -r x y <<<"$at"
  scale="${GDK_SCALE:-1}"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + x * scale)) $((Y + y * scale)) click 1
}

# Sets $window to the visible main window. Short-lived helper windows can vanish mid-search,
# so the search is simply asked again until the main window shows.
wait_for_main_window() {
  window=""
  local deadline=$((SECONDS + 40))
  while [ $SECONDS -lt $deadline ]; do
    window=$(xdotool search --onlyvisible --name '^Radio Velmora$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && return 0
    sleep 0.1
  done
  fail "no window titled Radio Velmora"
}

# Waits until the tray item exports its menu.
wait_for_tray() {
  local deadline=$((SECONDS + 40))
  while [ $SECONDS -lt $deadline ]; do
    "$here/tray-menu.sh" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "the tray item never exported its menu"
}

# web_process_pid PLAYER_PID: the id of the player's web process (the page), if one runs. In
# the sandbox it is a grandchild, under bubblewrap.
web_process_pid() {
  local child found
  for child in $(pgrep -P "$1" 2>/dev/null); do
    case "$(cat "/proc/$child/comm" 2>/dev/null)" in WebKitWebProc*) echo "$child"; return 0 ;; esac
    found=$(web_process_pid "$child")
    [ -n "$found" ] && { echo "$found"; return 0; }
  done
  return 0
}

# expect_web_sandbox BUILD_DIR PLAYER_PID: fails unless the web process runs inside bubblewrap
# in its own PID namespace (or outside it, for a build made with VLM_WEB_SANDBOX off).
expect_web_sandbox() {
  local web parent namespaces
  web=$(web_process_pid "$2")
  [ -n "$web" ] || fail "no web process under the player"
  parent=$(cat "/proc/$(awk '/^PPid:/ { print $2 }' "/proc/$web/status")/comm")
  namespaces=$(awk '/^NSpid:/ { print NF - 1 }' "/proc/$web/status")
  if grep -q '^VLM_WEB_SANDBOX:BOOL=OFF$' "$1/CMakeCache.txt"; then
    [ "$parent" != bwrap ] || fail "the web process runs in bubblewrap in a build without it"
  else
    [ "$parent" = bwrap ] && [ "$namespaces" -ge 2 ] ||
      fail "the web process runs outside the sandbox (parent $parent, PID namespaces $namespaces)"
  fi
}

# Waits until the page has reported a track from the station to the tray: the page runs and
# listens to the tray's events (an event sent before that may be lost).
wait_for_page() {
  local deadline=$((SECONDS + 40)) title
  while [ $SECONDS -lt $deadline ]; do
    title=$("$here/tray-menu.sh" 2>/dev/null | head -n 1 || true)
    case "$title" in "Now Playing: "*) [ "$title" != "Now Playing: Radio Velmora" ] && return 0 ;; esac
    sleep 0.2
  done
  fail "the page never reported a track to the tray"
}

# put_track_on_air BUILD_DIR ID ARTIST TITLE: the station's now playing shows this one track
# until the station is reset.
put_track_on_air() {
  local answer
  answer=$(curl -sSf --cacert "$1/demo-tls/ca.pem" "${VLM_STATION_ORIGIN:-https://127.0.0.1:47443}/api/nowplaying/1" |
    ID="$2" ARTIST="$3" TITLE="$4" node -e '
      let text = "";
      process.stdin.on("data", (chunk) => (text += chunk)).on("end", () => {
        const state = JSON.parse(text);
        const song = state.now_playing.song;
        Object.assign(song, { id: process.env.ID, artist: process.env.ARTIST,
                              title: process.env.TITLE });
        song.text = `${song.artist} - ${song.title}`;
        process.stdout.write(JSON.stringify(state));
      });')
  curl -sSf -X PUT --data-binary "$answer" \
    "$VLM_STATION_CONTROL/routes?path=/api/nowplaying/1&status=200" >/dev/null
}
