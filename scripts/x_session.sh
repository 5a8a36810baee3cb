# Sourced by the tests in real windows: a virtual X screen (Xvfb) with a window
# manager (openbox), as a desktop session gives the program. The caller has
# $work (a scratch folder), the array $pids (processes its clean-up ends) and
# a function fail.

# Runs a command every 0.1 s until it succeeds; false after `seconds`.
wait_for() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
}

# Starts the screen ($x_screen, 640x480x24 unless set) and the window
# manager and exports DISPLAY.
start_x_session() {
  Xvfb -displayfd 5 -screen 0 "${x_screen:-640x480x24}" -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  wait_for 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
  # Qt reads what the window manager supports once, when the program starts:
  # without the frame extents it would not know the size of the window frames.
  wait_for 20 sh -c 'xprop -root _NET_SUPPORTED | grep -q _NET_FRAME_EXTENTS' ||
    fail "openbox did not start: $(cat "$work/openbox.log")"
}

# Starts the desktop program $program on that screen, with its per-user
# folders in $work and its trace in $trace; its process id goes to $app.
start_program() {
  mkdir -m 700 "$work/home" "$work/run"
  HOME="$work/home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb TRIMWELL_TRACE=1 \
    "$program" 2>"$trace" &
  app=$!
  pids+=("$app")
}
app_ended() { ! kill -0 "$app" 2>/dev/null; }

# Closes the main window ($main) from the keyboard; the program must then
# end, with exit status 0.
close_main_window() {
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  xdotool key alt+F4
  wait_for 20 app_ended || fail "the program still runs 20 s after its main window closed"
  local status=0
  wait "$app" || status=$?
  [[ $status -eq 0 ]] || fail "the program ended with exit status $status"
}
