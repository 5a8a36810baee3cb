#!/usr/bin/env bash
# Minimising never strands the desktop program: in real windows on a virtual X
# screen (Xvfb) with openbox, which gives dialogs a minimise box and minimises
# a dialog's owner with it, xdotool minimises the Add Directory dialog, then
# the main window while that dialog is up, then the About box; each time the
# dialog and the main window must both be shown again within 1 s. Last the
# dialogs close (Escape, and Enter for the About box's OK) and closing the main window ends the program with
# exit status 0. With TRIMWELL_TRACE=1 the program prints a line each time it
# undoes a minimise, which tells that the minimise did arrive.
# Needs Xvfb, openbox, xdotool and x11-utils (scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
program="$build/trimwell"
work="$(mktemp -d)"
trace="$work/trace"
export XDG_CONFIG_HOME="$work/config"
pids=()
app=""
passed=0
main="" adddir="" about=""

cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [[ -s "$trace" ]] && { echo "--- the program's trace:" >&2; cat "$trace" >&2; }
  echo "minimise: $passed passed, 1 failed"
  exit 1
}
ok() {
  passed=$((passed + 1))
  echo "ok $passed - $*"
}

source scripts/x_session.sh
visible_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 | grep .; }
no_visible_window() { ! visible_window "$1" >/dev/null; }
find_window() {
  local id
  { wait_for 20 visible_window "$1" >/dev/null && id="$(visible_window "$1")"; } ||
    fail "no visible window named '$1' within 20 s"
  printf -v "$2" '%s' "$id"
}
# Mapped and in the normal state (not iconic) for the window manager.
shown() {
  xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable" &&
    xprop -id "$1" WM_STATE 2>/dev/null | grep -q "window state: Normal"
}
state_of() { xprop -id "$1" WM_STATE 2>/dev/null | awk '/window state:/ {print $3}'; }
unminimised_count() { grep -c "^trimwell: Unminimised" "$trace" || true; }

# Minimises window $1 with xdotool; the dialog $2 and the main window must
# both be shown again within 1 s, and still be a moment later.
minimise_and_expect_both_shown() {
  local target=$1 dialog=$2 before end
  before="$(unminimised_count)"
  end=$(($(date +%s%N) + 1000000000))
  xdotool windowminimize "$target"
  until (($(unminimised_count) > before)) && shown "$dialog" && shown "$main"; do
    (($(date +%s%N) < end)) ||
      fail "1 s after the minimise: dialog $(state_of "$dialog"), main window $(state_of "$main"), minimise undone $(($(unminimised_count) - before)) times"
    sleep 0.05
  done
  sleep 0.5
  shown "$dialog" && shown "$main" ||
    fail "after the restore: dialog $(state_of "$dialog"), main window $(state_of "$main")"
}

[[ -x "$program" ]] || fail "$program is not built (run scripts/build.sh)"
for tool in Xvfb openbox xdotool xwininfo xprop; do
  command -v "$tool" >/dev/null || fail "$tool is missing (run scripts/setup.sh)"
done

start_x_session
start_program

find_window '^Trimwell$' splash
xdotool windowactivate --sync "$splash" 2>/dev/null || true
xdotool key Up
find_window '^Trimwell 2\.01' main

# "Add Directory...", the second entry of the "+" button's menu (the button
# strip lies above the 19-pixel status strip).
xdotool windowactivate --sync "$main" 2>/dev/null || true
height="$(xwininfo -id "$main" | awk '/Height:/ {print $2}')"
xdotool mousemove --window "$main" 12 $((height - 19 - 26 + 13)) click 1
sleep 0.5
xdotool key Down Down Return
find_window '^Add Directory\.\.\.$' adddir
minimise_and_expect_both_shown "$adddir" "$adddir"
ok "the Add Directory dialog, minimised, is shown again with the main window within 1 s"
minimise_and_expect_both_shown "$main" "$adddir"
ok "the main window, minimised while the dialog is up, is shown again with it within 1 s"
xdotool windowactivate --sync "$adddir" 2>/dev/null || true
xdotool key Escape
wait_for 10 no_visible_window '^Add Directory\.\.\.$' || fail "Escape did not close the dialog"

# The About box, from the Help menu of the menu bar.
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool mousemove --window "$main" 15 10 click 1
sleep 0.5
xdotool key Down Down Return
find_window '^About Trimwell$' about
minimise_and_expect_both_shown "$about" "$about"
ok "the About box, minimised, is shown again with the main window within 1 s"
xdotool windowactivate --sync "$about" 2>/dev/null || true
xdotool key Return
wait_for 10 no_visible_window '^About Trimwell$' || fail "Enter (OK) did not close the About box"

close_main_window
ok "the dialogs close and closing the main window ends the program with exit status 0"
echo "minimise: $passed passed, 0 failed"
