#!/usr/bin/env bash
# System test: a donation button of the support section opens its address in the default
# browser through the host: `xdg-open` is started with the address as its one argument (a fake
# xdg-open first on PATH records it), and the window keeps showing the player. The records
# section's collection link, a link to a new window, goes the same way. The page runs in its
# sandbox throughout.
# Usage: support-link-test.sh BUILD_DIR PROFILE   (inside tests/session/system-session.sh)
set -euo pipefail
build="$1"
profile="$2"
source "$(dirname "$0")/../session/player-session.sh"

expected=$(sed -n 's/^set(VLM_PAYPAL_URL "\(.*\)")$/\1/p' "$profile")
[ -n "$expected" ] || fail "the profile has no PayPal address"
records_origin=$(sed -n 's/^set(VLM_SOUNDCLOUD_SITE_ORIGIN "\(.*\)")$/\1/p' "$profile")
records="$records_origin/radiovelmora/sets/vlm-originals-vlm-productions"

fake_bin="$VLM_SESSION_DIR/fake-bin"
record="$VLM_SESSION_DIR/xdg-open.args"
mkdir -p "$fake_bin"
rm -f "$record"
cat >"$fake_bin/xdg-open" <<FAKE
#!/bin/sh
# One line per start: the argument count, a tab, the arguments joined by tabs.
( IFS="\$(printf '\t')"; echo "\$#\$(printf '\t')\$*" ) >>"$record"
FAKE
chmod +x "$fake_bin/xdg-open"
export PATH="$fake_bin:$PATH"

start_driven_player "$build"
wait_for_tray
wait_for_page
expect_web_sandbox "$build" "$player"
page click .top-nav-item SUPPORT || fail "cannot open the support section"
page click ".support-actions a[href='$expected']" || fail "no PayPal button for $expected"

for _ in $(seq 1 100); do [ -s "$record" ] && break; sleep 0.1; done
[ -s "$record" ] || fail "xdg-open was never started"
sleep 1  # a second start (a new-window request as well) would show up by now
[ "$(wc -l <"$record")" = 1 ] || fail "xdg-open was started $(wc -l <"$record") times"
IFS=$'\t' read -r count address <"$record"
[ "$count" = 1 ] || fail "xdg-open got $count arguments"
[ "$address" = "$expected" ] || fail "xdg-open got '$address', expected '$expected'"
kill -0 $player || fail "the player ended"
"$here/tray-menu.sh" | head -n 1 | grep -q "^Now Playing: " || fail "the tray menu is gone"
echo "PayPal opened once with xdg-open '$address'"

# The VLM RECORDS section's collection link.
page click .top-nav-item "VLM RECORDS" || fail "cannot open the records section"
page click ".records-link[href='$records']" || fail "no collection link for $records"
for _ in $(seq 1 100); do [ "$(wc -l <"$record")" -ge 2 ] && break; sleep 0.1; done
sleep 1
[ "$(wc -l <"$record")" = 2 ] || fail "xdg-open was started $(($(wc -l <"$record") - 1)) times for the records link"
IFS=$'\t' read -r count address < <(tail -n 1 "$record")
[ "$count $address" = "1 $records" ] || fail "xdg-open got $count: '$address', expected '$records'"
kill -0 $player || fail "the player ended"
echo "PASS: PayPal and the records collection opened once each with xdg-open"
