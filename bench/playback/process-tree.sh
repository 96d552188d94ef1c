# Shared by the playback benchmarks (source it): CPU and memory of a process and all its
# descendants, read from /proc. Defines: tree_pids, tree_ticks, tree_smaps_mb, tree_pss_mb,
# tree_uss_mb, tree_dirty_mb, foreign_web_processes, cpu_percent, measure_cpu.

# tree_pids PID: PID and every descendant, one a line.
tree_pids() {
  echo "$1"
  local child
  for child in $(pgrep -P "$1" || true); do tree_pids "$child"; done
}

# Clock ticks of user and system time of one process (fields after the command name).
process_ticks() { sed -e 's/^.*) //' "/proc/$1/stat" 2>/dev/null | awk '{ print $12 + $13 }' || echo 0; }

tree_ticks() {
  local total=0 pid
  for pid in $(tree_pids "$1"); do total=$((total + $(process_ticks "$pid"))); done
  echo "$total"
}

# cpu_percent PID SECONDS: percent of one core the tree used over the next SECONDS.
cpu_percent() {
  local before after
  before=$(tree_ticks "$1")
  sleep "$2"
  after=$(tree_ticks "$1")
  awk -v b="$before" -v a="$after" -v s="$2" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "%.1f", (a - b) * 100 / hz / s }'
}

# foreign_web_processes PID: how many WebKit web processes outside the tree run on the machine.
# Each shares WebKit's libraries with the tree and so lowers the tree's PSS (by about 55 MB for
# one other player): PSS figures are the player's own only where this is 0.
foreign_web_processes() {
  local mine
  mine=" $(tree_pids "$1" | tr '\n' ' ')"
  pgrep -x WebKitWebProces 2>/dev/null | while read -r pid; do
    [[ "$mine" == *" $pid "* ]] || echo "$pid"
  done | wc -l
}

# tree_smaps_mb PID PATTERN: the sum over the tree of the smaps_rollup fields whose names match
# PATTERN (an awk regular expression), in MB.
tree_smaps_mb() {
  local pid
  for pid in $(tree_pids "$1"); do
    awk -v field="^($2):\$" '$1 ~ field { s += $2 } END { print s + 0 }' \
      "/proc/$pid/smaps_rollup" 2>/dev/null || true
  done | awk '{ s += $1 } END { printf "%.0f", s / 1024 }'
}

# tree_pss_mb PID: proportional set size of the tree in MB.
tree_pss_mb() { tree_smaps_mb "$1" Pss; }

# tree_uss_mb PID: the tree's private memory in MB: the pages no other process maps. Library
# pages only the tree has touched count here, so it drops by tens of MB, as PSS does, while
# another WebKit program maps the same libraries.
tree_uss_mb() { tree_smaps_mb "$1" 'Private_Clean|Private_Dirty'; }

# tree_dirty_mb PID: the tree's dirty private memory in MB: its heaps, stacks and its own copies
# of library pages. No other program can share these, so this is the figure that does not move
# with what else runs.
tree_dirty_mb() { tree_smaps_mb "$1" Private_Dirty; }

# thread_ticks PID: "<ticks> <process>/<thread>" for every thread of the tree.
thread_ticks() {
  local pid task
  for pid in $(tree_pids "$1"); do
    for task in /proc/"$pid"/task/*; do
      printf "%s %s/%s\n" "$(sed -e 's/^.*) //' "$task/stat" 2>/dev/null | awk '{ print $12 + $13 }')" \
        "$(cat "/proc/$pid/comm" 2>/dev/null)" "$(cat "$task/comm" 2>/dev/null)"
    done
  done
}

# measure_cpu PID SECONDS: sets $cpu to the percent of one core the tree used over the next
# SECONDS, $processes to each process's share (by name: host, web and network process; 0.1 % or
# more) and
# $threads to the busiest threads (by process/thread name, 0.5 % or more).
measure_cpu() {
  local before after tree_before tree_after
  tree_before=$(tree_ticks "$1")
  before=$(thread_ticks "$1")
  sleep "$2"
  tree_after=$(tree_ticks "$1")
  after=$(thread_ticks "$1")
  cpu=$(awk -v b="$tree_before" -v a="$tree_after" -v s="$2" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "%.1f", (a - b) * 100 / hz / s }')
  threads=$(awk -v s="$2" -v hz="$(getconf CLK_TCK)" '
    NR == FNR { k = $2; for (i = 3; i <= NF; i++) k = k " " $i; b[k] += $1; next }
    { k = $2; for (i = 3; i <= NF; i++) k = k " " $i; a[k] += $1 }
    END { for (k in a) { p = (a[k] - b[k]) * 100 / hz / s; if (p >= 0.5) printf "    %5.1f %%  %s\n", p, k } }
  ' <(echo "$before") <(echo "$after") | sort -rn)
  processes=$(awk -v s="$2" -v hz="$(getconf CLK_TCK)" '
    { k = $2; for (i = 3; i <= NF; i++) k = k " " $i; k = substr(k, 1, index(k, "/") - 1) }
    NR == FNR { b[k] += $1; next }
    { a[k] += $1 }
    END { for (k in a) { p = (a[k] - b[k]) * 100 / hz / s; if (p >= 0.1) printf "    %5.1f %%  %s\n", p, k } }
  ' <(echo "$before") <(echo "$after") | sort -rn)
}
