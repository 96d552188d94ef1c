# shellcheck shell=bash
# Shared by the throw-away desktop sessions (source it): the session's background processes,
# collected in `pids` and stopped in reverse order when the session ends, and its log file
# `log` ($VLM_SESSION_DIR/session.log, emptied).
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
log="$VLM_SESSION_DIR/session.log"
: >"$log"
