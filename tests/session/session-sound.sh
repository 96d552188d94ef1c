# Shared by the throw-away desktop sessions (source it): the sound server every session gets.
# start_null_sink LOG: starts PulseAudio for this session (socket under $XDG_RUNTIME_DIR) with
# a null sink "vlm_null" whose monitor can be recorded, adds its process to `pids`, exports
# PULSE_SERVER, and returns once vlm_null is the default output; fails after 10 s otherwise
# (e.g. a session folder too deep for a socket path), and the caller decides.
start_null_sink() {
  export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
  mkdir -p "$XDG_RUNTIME_DIR/pulse"
  pulseaudio --daemonize=no --exit-idle-time=-1 --system=false -n \
    -L "module-native-protocol-unix socket=$XDG_RUNTIME_DIR/pulse/native" \
    -L "module-null-sink sink_name=vlm_null" -L module-always-sink >>"$1" 2>&1 &
  pids+=($!)
  local _
  for _ in $(seq 1 100); do
    pactl set-default-sink vlm_null >/dev/null 2>&1 &&
      pactl info 2>/dev/null | grep -qx "Default Sink: vlm_null" && return 0
    sleep 0.1
  done
  return 1
}
