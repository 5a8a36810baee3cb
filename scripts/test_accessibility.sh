#!/usr/bin/env bash
# What a screen reader is told about the desktop program, read as one reads
# it: over AT-SPI, in a real session (a virtual X screen with openbox, a
# session bus, and at-spi2-core's accessibility bus and registry). It starts
# build/trimwell with Qt's accessibility on and checks, with
# scripts/atspi_check.py, the accessible tree of each window: the splash,
# the main window, the About box (Tab reaches its two links, and Enter and
# Space open them), the "Add Directory..." dialog (its folders as a tree,
# its drives described, its mask field labelled) and the confirmation box of
# Compress All. Every control must have a role and a name, no text may be
# read twice, and each window must be where the X server has it. Then once
# more with QT_SCALE_FACTOR=1.5: the splash, the main window and the Add
# Directory dialog must be told at their places on the scaled screen, in
# screen pixels (the mask field's characters too), and a click where the Add
# button is told to be must press it.
#
# Each window's tree goes to $BUILD_DIR/accessibility/<window>.json.
# Needs Xvfb, openbox, xdotool, x11-utils, dbus, at-spi2-core and
# python3-pyatspi (scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
dumps="$build/accessibility"
work="$(mktemp -d)"
pids=()
app=""
passed=0
trace=/dev/null
export x_screen=1024x768x24

cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "accessibility: $passed passed, 1 failed"
  exit 1
}

ok() {
  passed=$((passed + 1))
  echo "ok $passed - $*"
}

source scripts/x_session.sh

# The checker runs on Debian's python, which has the AT-SPI bindings.
atspi() { /usr/bin/python3 scripts/atspi_check.py --app trimwell "$@"; }

visible_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 | grep .; }

# Waits for the window titled exactly $1; its X window id on standard output.
window_id() {
  wait_for 20 visible_window "^$1\$" >/dev/null || fail "no window '$1' within 20 s"
  visible_window "^$1\$"
}

# Checks the window titled $1 (its file name in $dumps is $2); further
# arguments go to the checker.
check_window() {
  local title=$1 file=$2
  shift 2
  local xid
  xid="$(window_id "$title")"
  atspi --window "$title" --xid "$xid" --out "$dumps/$file.json" "$@" ||
    fail "what assistive tools are told of '$title' (above; the tree: $dumps/$file.json)"
  ok "'$title' tells assistive tools what each of its controls is"
}

# Clicks the control of window $1 whose role and name match $2 (ROLE~REGEX),
# where assistive tools are told it is.
click_control() {
  local at
  at="$(atspi --window "$1" --find "$2")" || fail "no control $2 in '$1'"
  # shellcheck disable=SC2086
  xdotool mousemove --sync $at click 1
}

# A session bus and the accessibility bus on it, as a desktop session has.
start_accessibility_bus() {
  mkdir -m 700 "$work/run"
  export XDG_RUNTIME_DIR="$work/run" HOME="$work/home"
  mkdir "$HOME"
  local bus
  bus="$(dbus-daemon --session --fork --print-address=1 --print-pid=1)" ||
    fail "the session bus did not start"
  DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p <<<"$bus")"
  export DBUS_SESSION_BUS_ADDRESS
  pids+=("$(sed -n 2p <<<"$bus")")
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
  pids+=($!)
  wait_for 20 sh -c 'xprop -root AT_SPI_BUS | grep -q unix:' ||
    fail "the accessibility bus did not start: $(cat "$work/at-spi.log")"
}

# Starts the program at scale $1 from a folder of its own, so that its
# settings (the folder Add Directory opens) are the test's. A browser and
# a mail program are not at hand here: the desktop's opener (xdg-open, on
# the PATH) writes down what it was asked to open.
start_program_at_scale() {
  local scale=$1 bin="$work/bin-$1"
  mkdir -p "$bin"
  cp "$build/trimwell" "$bin/"
  printf '[Options]\r\nDirectory=%s\r\nFileMask=*.html\r\nSubDirectories=True\r\n' \
    "$winsite" >"$bin/settings.ini"
  printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$work/opened" >"$bin/xdg-open"
  chmod +x "$bin/xdg-open"
  PATH="$bin:$PATH" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" \
    QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$bin/trimwell" 2>"$work/trimwell.log" &
  app=$!
  pids+=("$app")
}

app_ended() { ! kill -0 "$app" 2>/dev/null; }

end_program() {
  xdotool windowactivate --sync "$(window_id 'Trimwell 2.01')" key alt+F4
  wait_for 20 app_ended || fail "the program still runs 20 s after its main window closed"
  wait "$app" || fail "the program ended with exit status $?"
}

opened() { grep -qxF -- "$1" "$work/opened" 2>/dev/null; }

mkdir -p "$dumps"
site="$work/site"
mkdir -p "$site/pages"
printf '  <p>home</p>\r\n' >"$site/index.html"
printf '  <p>contact</p>\r\n' >"$site/pages/contact.html"
winsite='C:'"${site//\//\\}"

start_x_session
start_accessibility_bus

# At the scale the program was laid out for, every window.
start_program_at_scale 1
check_window Trimwell splash
xdotool key Up
check_window 'Trimwell 2.01' main --expect 'list~.' --expect 'push button~^Add$' \
  --expect 'push button~^Remove$' --expect 'push button~^Compress All$' \
  --expect 'progress bar~.' --expect 'status bar~Ready'

click_control 'Trimwell 2.01' 'menu item~^Help$'
sleep 0.5
xdotool key Up Return
check_window 'About Trimwell' about --expect 'link~norvane' --focused 'push button~^OK$'
xdotool key Tab
check_window 'About Trimwell' about-web-link --focused 'link~^www\.'
xdotool key Return
wait_for 10 opened 'https://www.norvane.example/' || fail "Enter on the web link opened nothing"
xdotool key Tab
check_window 'About Trimwell' about-mail-link --focused 'link~@'
xdotool key space
wait_for 10 opened 'mailto:support@norvane.example' || fail "Space on the e-mail link opened nothing"
ok "Tab reaches the About box's links; Enter and Space open them"
xdotool key Tab Return
wait_for 20 sh -c '! xdotool search --onlyvisible --name "^About Trimwell\$" >/dev/null' ||
  fail "the About box did not close"

click_control 'Trimwell 2.01' 'push button~^Add$'
sleep 0.5
xdotool key Down Down Return
check_window 'Add Directory...' add-directory --expect 'tree~.' \
  --expect 'combo box~^C: .*drive.*folder /' --expect 'text~.'
xdotool key Return
wait_for 20 sh -c '! xdotool search --onlyvisible --name "^Add Directory...\$" >/dev/null' ||
  fail "the Add Directory dialog did not close after its search"

click_control 'Trimwell 2.01' 'push button~^Compress All$'
check_window Confirmation confirmation --expect 'push button~^Yes$' --expect 'push button~^No$'
xdotool key Escape
end_program

# On a screen scaled by 1.5, the places told are screen pixels.
start_program_at_scale 1.5
check_window Trimwell splash-scaled
xdotool key Up
check_window 'Trimwell 2.01' main-scaled
# A click where the Add button is told to be presses it: its menu opens.
windows_before=$(xdotool search --onlyvisible --class trimwell | wc -l)
more_windows() { (($(xdotool search --onlyvisible --class trimwell | wc -l) > windows_before)); }
click_control 'Trimwell 2.01' 'push button~^Add$'
wait_for 10 more_windows || fail "a click where the Add button is told to be opened no menu"
ok "a click where a scaled window's button is told to be presses it"
# The mask field's characters are told where they are too.
xdotool key Down Down Return
check_window 'Add Directory...' add-directory-scaled --expect 'text~.'
xdotool key Escape
end_program

echo "accessibility: $passed passed, 0 failed"
