# Sourced by the screenshot scripts: start_x_screen starts a virtual X screen
# (640x480, 24 bits) with openbox on it, exports DISPLAY, and adds both
# processes to the caller's "pids" array; it writes into the caller's "$work".
start_x_screen() {
  Xvfb -displayfd 5 -screen 0 640x480x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$work/display")"
  openbox >/dev/null 2>&1 &
  pids+=($!)
  # Qt reads what the window manager supports once, when a program starts.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_FRAME_EXTENTS && break
    sleep 0.1
  done
}
