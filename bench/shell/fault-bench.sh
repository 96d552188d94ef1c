#!/usr/bin/env bash
# Puts faults on the real player while it plays the demo station's live stream, each fault
# ROUNDS times, and prints per fault how many rounds recovered (sound back at the sound card,
# the tray reading Stop, every stored like still there and new likes delivered once) and the
# time from the fault's end to that recovery. Each fault runs in its own desktop session with
# a fresh player profile; bench/shell/fault-rounds.sh says what each fault does.
# Usage: bench/shell/fault-bench.sh [BUILD_DIR] [ROUNDS] [FAULT...]   (build, 3, all faults)
# Opens port 47443 and cuts its connections (as root): run it in its own network namespace.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/bench/lib/session.sh"
build="$(cd "${1:-$root/build}" && pwd)"
rounds="${2:-3}"
shift $(($# > 2 ? 2 : $#))
faults=("$@")
[ ${#faults[@]} -gt 0 ] || faults=(playlist-404 segments-stalled tcp-cut station-restart
  now-playing-hang website-down-likes quit-during-like web-process-kill)
sessions="$build/bench-sessions/fault-bench"
results="$sessions/results.txt"
mkdir -p "$sessions"
: >"$results"

for fault in "${faults[@]}"; do
  echo "== $fault ($rounds rounds)"
  rm -rf "${sessions:?}/$fault"
  (bench_session "$build" "fault-bench/$fault" \
    "$root/bench/shell/fault-rounds.sh" "$build" "$fault" "$rounds" "$results") ||
    echo "$fault: the session ended with status $? (rounds not printed did not run)"
done

echo
printf "%-20s %-10s %-34s %s\n" fault recovered "time to recover (s): each round" "median"
for fault in "${faults[@]}"; do
  awk -v fault="$fault" -v rounds="$rounds" '
    $1 == fault { n++; if ($3 == "recovered") { ok++; t[ok] = $4; list = list sprintf("%s%.1f", sep, $4) }
                  else list = list sprintf("%s%s", sep, "-"); sep = " " }
    END {
      median = "-"
      if (ok > 0) {
        for (i = 1; i <= ok; i++) for (j = i + 1; j <= ok; j++) if (t[j] < t[i]) { x = t[i]; t[i] = t[j]; t[j] = x }
        median = sprintf("%.1f", ok % 2 ? t[(ok + 1) / 2] : (t[ok / 2] + t[ok / 2 + 1]) / 2)
      }
      printf "%-20s %-10s %-34s %s\n", fault, (ok + 0) "/" rounds, (list == "" ? "(no round ran)" : list), median
    }' "$results"
done
echo
echo "Rounds that did not recover:"
awk '$3 != "recovered" { $4 = ""; print "  " $0 }' "$results" | grep . || echo "  none"
