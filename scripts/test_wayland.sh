#!/usr/bin/env bash
# The desktop program on a Wayland desktop: a headless sway session, run by
# user nobody as a desktop session would run it, with and without XWayland.
# It starts build/trimwell in the session (through sway, so it gets the
# session's environment) and checks, from the program's trace
# (TRIMWELL_TRACE=1: "Application.Platform NAME") and sway's window tree:
#   with an X display and no platform chosen, the program runs on X11 (xcb);
#   the user's own QT_QPA_PLATFORM=wayland stands;
#   without an X display it runs on Wayland;
#   on both, the splash follows a left-button drag made with a virtual
#   pointer (scripts/wayland_pointer.py), moved by the compositor.
# Needs sway, xwayland, qt6-wayland and python3 (scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
program="$build/trimwell"
user=nobody
width=1024 height=768

work="$(mktemp -d)"
pids=()
passed=0
session=""  # the current sway session's folder

cleanup() {
  if [[ -s "$session/pid" ]]; then kill "$(cat "$session/pid")" 2>/dev/null || true; fi
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  exec 7>&- 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for log in "$session"/sway.log "$session"/trace "$session"/pointer.log; do
    [[ -s "$log" ]] && { echo "--- $log:" >&2; tail -n 30 "$log" >&2; }
  done
  echo "wayland: $passed passed, 1 failed"
  exit 1
}

ok() {
  passed=$((passed + 1))
  echo "ok $passed - $*"
}

wait_for() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
}

for tool in sway swaymsg python3; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done
[[ -x "$program" ]] || fail "$program is not built"

# The program, with the files it ships, in a folder the user can read; its
# settings file is kept beside it there.
chmod 711 "$work"
mkdir -m 755 "$work/app"
cp "$program" "$build/license.txt" "$build/versions.txt" "$work/app/"
chown -R "$user" "$work/app"

sway_msg() { SWAYSOCK="$(echo "$session"/sway-ipc.*.sock)" swaymsg "$@"; }
sway_ready() { compgen -G "$session/sway-ipc.*.sock" >/dev/null && sway_msg -t get_version >/dev/null 2>&1; }

# Starts sway headless in a new folder of the user's (its XDG_RUNTIME_DIR,
# mode 0700), with XWayland when $1 is "enable", and a virtual pointer that
# reads its commands from file descriptor 7.
start_sway() {
  if [[ -n "$session" ]]; then
    exec 7>&-
    kill "${pids[@]}" 2>/dev/null || true
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    pids=()
  fi
  session="$work/sway-$1"
  mkdir -m 700 "$session"
  printf 'xwayland %s\noutput HEADLESS-1 resolution %dx%d position 0 0\n' "$1" "$width" "$height" \
    >"$session/config"
  chown -R "$user" "$session"
  # Started directly, not in a function, so that $! is sway itself (setpriv
  # and env each make way for the next program).
  setpriv --reuid="$user" --regid=nogroup --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$session" XDG_RUNTIME_DIR="$session" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$session/config" >"$session/sway.log" 2>&1 &
  pids+=($!)
  wait_for 60 sway_ready || fail "sway did not start"
  local display="" socket
  for socket in "$session"/wayland-[0-9]*; do
    [[ -S "$socket" ]] && display="${socket##*/}" && break
  done
  [[ -n "$display" ]] || fail "sway made no Wayland socket"
  mkfifo "$session/pointer"
  XDG_RUNTIME_DIR="$session" WAYLAND_DISPLAY="$display" \
    python3 scripts/wayland_pointer.py "$width" "$height" <"$session/pointer" >"$session/pointer.log" 2>&1 &
  pids+=($!)
  exec 7>"$session/pointer"
  wait_for 30 grep -qx ready "$session/pointer.log" || fail "the virtual pointer did not start"
}

# A pointer command, waited for until the compositor has handled it.
pointer_done() { grep -cx "done" "$session/pointer.log" || true; }
pointer_done_more_than() { (($(pointer_done) > $1)); }
pointer() {
  local before
  before="$(pointer_done)"
  echo "$*" >&7
  wait_for 20 pointer_done_more_than "$before" || fail "the virtual pointer did not do: $*"
}

# Starts the program in the session, with the extra environment given, as
# sway starts a program: with the session's own environment.
start_program() {
  rm -f "$session/trace" "$session/pid"
  # A script, since sway would take "$" in a command for one of its variables.
  printf 'echo $$ >%s/pid\nexec env %s TRIMWELL_TRACE=1 %s/app/trimwell 2>%s/trace\n' \
    "$session" "$*" "$work" "$session" >"$session/start"
  chown "$user" "$session/start"
  sway_msg exec "sh $session/start" >/dev/null
  wait_for 20 test -s "$session/pid" || fail "sway did not start the program"
}
stop_program() {
  kill "$(cat "$session/pid")" 2>/dev/null || true
  wait_for 20 sh -c "! kill -0 $(cat "$session/pid") 2>/dev/null" || fail "the program did not end"
}

# The platform the program runs on, once it has said.
platform() { sed -n 's/^trimwell: Application\.Platform //p' "$session/trace" 2>/dev/null; }
platform_said() { [[ -n "$(platform)" ]]; }
expect_platform() {
  wait_for 60 platform_said || fail "the program did not say its platform ($1)"
  [[ "$(platform)" == "$2" ]] || fail "$1: the program runs on $(platform), not $2"
}

# The splash's client area on screen, as "X Y", from sway's tree.
splash_position() {
  sway_msg -t get_tree | python3 -c '
import json, sys
def walk(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from walk(child)
for node in walk(json.load(sys.stdin)):
    if node.get("pid") == int(sys.argv[1]) and node.get("name") == "Trimwell":
        r, w = node["rect"], node["window_rect"]
        if w["width"] == 260 and w["height"] == 220:
            print(r["x"] + w["x"], r["y"] + w["y"])
' "$(cat "$session/pid")"
}
splash_shown() { [[ -n "$(splash_position)" ]]; }
splash_at() { [[ "$(splash_position)" == "$1 $2" ]]; }

# Drags the splash from a point of its logo by (40, 30), in steps, with the
# left button, and checks that it moved by just that.
expect_drag() {
  wait_for 60 splash_shown || fail "$1: the splash does not show"
  local x0 y0
  read -r x0 y0 <<<"$(splash_position)"
  pointer move $((x0 + 130)) $((y0 + 50))
  pointer press
  for step in 1 2 3 4 5; do
    pointer move $((x0 + 130 + 8 * step)) $((y0 + 50 + 6 * step))
  done
  pointer release
  wait_for 20 splash_at $((x0 + 40)) $((y0 + 30)) ||
    fail "$1: dragged by (40, 30) from ($x0, $y0), the splash is at ($(splash_position))"
}

start_sway enable
start_program
expect_platform "with an X display and no platform chosen" xcb
ok "with an X display (XWayland) and no platform chosen, the program runs on X11"
expect_drag "on X11 under sway"
ok "on X11 under sway, the splash follows a drag"
stop_program

start_program QT_QPA_PLATFORM=wayland
expect_platform "with QT_QPA_PLATFORM=wayland" wayland
ok "the user's own QT_QPA_PLATFORM=wayland stands"
stop_program

start_sway disable
start_program
expect_platform "without an X display" wayland
ok "without an X display, the program runs on Wayland"
expect_drag "on Wayland"
ok "on Wayland, the splash follows a drag, moved by the compositor"
stop_program

echo "wayland: $passed passed, 0 failed"
