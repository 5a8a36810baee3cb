#!/usr/bin/env bash
# End-to-end test of the desktop program in real windows: a virtual X screen
# (Xvfb) with a window manager (openbox), driven with xdotool as a person would.
# It starts build/trimwell and checks, in order: the splash shows, centred, and
# its countdown goes down on screen; it moves when dragged with the left button
# and not with the right one; the Up key opens the main window "Trimwell 2.01"
# and the splash goes away; maximised and restored from its title bar, the
# main window comes back at its size; a filename list of three files loads
# through the list's context menu and the file dialog; Compress All, answered
# Yes from the keyboard, compacts the three files on disk and reports their
# sizes in a box whose title shows whole; closing the main window ends the
# program with exit status 0.
#
# What the windows show is read from the screen and, for texts, from the
# program's trace (TRIMWELL_TRACE=1: one line on standard error per countdown
# step and per message box). Screenshots of the splash, the main window and the
# report go to $BUILD_DIR/screenshots (or $SCREENSHOT_DIR; SCREENSHOT_DIR=docs
# renews the README's pictures); on a failure the whole screen goes to
# $BUILD_DIR/real-window-failure.png.
# Needs Xvfb, xauth, openbox, xdotool, x11-utils, fontconfig and ImageMagick
# (scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
shots="${SCREENSHOT_DIR:-$build/screenshots}"
program="$build/trimwell"

# A fixed folder, so the paths in the screenshots are the same on every run.
site=/tmp/trimwell-real-window
work="$(mktemp -d)"
trace="$work/trace"
# The program's per-user files (the drive letters it remembers) stay in the
# scratch folder, not in the home folder of whoever runs the test.
export XDG_CONFIG_HOME="$work/config"
pids=()
app=""
passed=0
# Window ids, set by find_window.
splash="" main="" dialog="" confirmation="" report=""

cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work" "$site"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [[ -n "${DISPLAY:-}" ]]; then
    import -window root "$build/real-window-failure.png" 2>/dev/null &&
      echo "(the screen at the failure: $build/real-window-failure.png)" >&2
  fi
  if [[ -s "$trace" ]]; then
    echo "--- the program's trace:" >&2
    cat "$trace" >&2
  fi
  echo "real-window: $passed passed, 1 failed"
  exit 1
}

ok() {
  passed=$((passed + 1))
  echo "ok $passed - $*"
}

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

# The first visible window whose name matches the pattern, on standard output.
visible_window() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 | grep .
}

no_visible_window() { ! visible_window "$1" >/dev/null; }

viewable() { xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"; }

splash_gone() { ! viewable "$splash"; }

# A pop-up menu is up: a mapped top-level window that has no window manager's
# frame (override-redirect) and is not the splash.
popup_shown() {
  local w
  for w in $(xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}'); do
    [[ $((w)) -ne $((splash)) ]] || continue
    xwininfo -id "$w" 2>/dev/null | grep -q "Override Redirect State: yes" && viewable "$w" && return 0
  done
  return 1
}

# Waits up to 20 s for a window, sets the variable named $2 to its id.
find_window() {
  local id
  { wait_for 20 visible_window "$1" >/dev/null && id="$(visible_window "$1")"; } ||
    fail "no visible window named '$1' within 20 s"
  printf -v "$2" '%s' "$id"
}

traced() { grep -qF -- "$1" "$trace"; }

app_ended() { ! kill -0 "$app" 2>/dev/null; }

# The countdown texts the splash has shown, in order.
countdown() { sed -n 's/^trimwell: Splash\.Label5 //p' "$trace"; }

# A window's outer frame (the window manager's parent window, if it has one)
# as WxH+X+Y.
frame_geometry() {
  local id=$1 parent
  parent="$(xwininfo -id "$id" -tree | awk '/Parent window id/ {print $4}')"
  [[ "$parent" != "$(xwininfo -root | awk '/Window id/ {print $4}')" ]] && id=$parent
  xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {printf "%dx%d+%d+%d", w, h, x, y}'
}

client_position() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    END {printf "%d %d", x, y}'
}

position_is() { [[ "$(client_position "$1")" == "$2 $3" ]]; }

# The outer size (WxH) of a window's frame.
outer_size() { local g; g="$(frame_geometry "$1")"; echo "${g%%+*}"; }

maximised() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ; }
not_maximised() { ! maximised "$1"; }
outer_size_is() { [[ "$(outer_size "$1")" == "$2" ]]; }

# A double click on the title bar (openbox maximises or restores).
double_click_title() {
  local x y w
  IFS='x+' read -r w _ x y <<<"$(frame_geometry "$1")"
  xdotool mousemove $((x + w / 2)) $((y + 8)) click --repeat 2 --delay 80 1
}

# How wide the title bar's text is drawn on screen: the span of the window's
# top 20 pixel rows that holds white pixels (openbox's active title text; the
# bar, its icon and its buttons hold none).
title_ink_width() {
  local w x y
  IFS='x+' read -r w _ x y <<<"$(frame_geometry "$1")"
  import -window root -crop "${w}x20+$x+$y" +repage txt:- |
    awk -F'[,:]' 'NR > 1 && /#FFFFFF/ {if (min == "" || $1 < min) min = $1; if ($1 > max) max = $1}
      END {print (min == "" ? 0 : max - min + 1)}'
}

# How wide a title is in openbox's title font (sans, bold, 8 points) at the
# screen's resolution: what a title bar shows when the title is not cut.
title_text_width() {
  local dpi font
  dpi="$(xdpyinfo | awk '/resolution:/ {split($2, r, "x"); print r[1]; exit}')"
  font="$(fc-match -f '%{file}' 'sans:bold')"
  convert -density "$dpi" -font "$font" -pointsize 8 label:"$1" -trim -format '%w' info:
}

screenshot() {  # window id, file name
  mkdir -p "$shots"
  import -window root -crop "$(frame_geometry "$1")" +repage -strip "$shots/$2"
}

[[ -x "$program" ]] || fail "$program is not built (run scripts/build.sh)"
for tool in Xvfb openbox xdotool xwininfo xprop xdpyinfo fc-match import compare convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing (run scripts/setup.sh)"
done

# Three pages with indented lines and empty ones, and the filename list naming
# them; what each page must read after compaction.
rm -rf "$site"
mkdir -p "$site"
printf '<html>\n  <body>\n\n    <p>Welcome</p>\n  </body>\n</html>\n' >"$site/index.html"
printf '<%%\r\n\tResponse.Write "hi"\r\n%%>\r\n   \r\n<p>About</p>\r\n' >"$site/about.asp"
printf "<?php\n    echo 'news';\n?>\n\t\t<ul>\n\t\t\t<li>one</li>\n\t\t</ul>\n" >"$site/news.php"
printf '<html>\r\n<body>\r\n<p>Welcome</p>\r\n</body>\r\n</html>\r\n' >"$work/index.html"
printf '<%%\r\nResponse.Write "hi"\r\n%%>\r\n<p>About</p>\r\n' >"$work/about.asp"
printf "<?php\r\necho 'news';\r\n?>\r\n<ul>\r\n<li>one</li>\r\n</ul>\r\n" >"$work/news.php"
pages=(index.html about.asp news.php)
printf 'C:\\tmp\\trimwell-real-window\\%s\r\n' "${pages[@]}" >"$site/pages.list"
old_total=0
for p in "${pages[@]}"; do old_total=$((old_total + $(stat -c %s "$site/$p"))); done

# The X screen and the window manager.
Xvfb -displayfd 5 -screen 0 640x480x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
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

mkdir -m 700 "$work/home" "$work/run"
HOME="$work/home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb TRIMWELL_TRACE=1 \
  "$program" 2>"$trace" &
app=$!
pids+=("$app")

# The splash: borderless, 260 x 220, centred, counting down.
find_window '^Trimwell$' splash
wait_for 10 traced "Splash.Label5 10 seconds left for automatic start" ||
  fail "the splash's countdown does not start at 10 seconds"
screenshot "$splash" splash.png
[[ "$(frame_geometry "$splash")" == "260x220+190+130" ]] ||
  fail "the splash is at $(frame_geometry "$splash"), not 260x220 centred (+190+130)"
ok "the splash shows, 260 x 220, centred on the screen"

# The countdown text, read on screen: its place in the splash changes.
label5="190x14+$((190 + 62))+$((130 + 186))"
import -window root -crop "$label5" +repage "$work/label-10.png"
wait_for 5 traced "Splash.Label5 9 seconds left for automatic start" ||
  fail "no countdown step to 9 seconds within 5 s"
sleep 0.3
import -window root -crop "$label5" +repage "$work/label-9.png"
changed="$(compare -metric AE "$work/label-10.png" "$work/label-9.png" null: 2>&1 || true)"
[[ "$changed" =~ ^[0-9]+$ && "$changed" -gt 0 ]] ||
  fail "the countdown text did not change on screen (pixels changed: $changed)"
wait_for 5 traced "Splash.Label5 8 seconds left for automatic start" ||
  fail "no countdown step to 8 seconds within 5 s"
expected=$'10 seconds left for automatic start\n9 seconds left for automatic start\n8 seconds left for automatic start'
[[ "$(countdown | head -n3)" == "$expected" ]] || fail "the countdown read: $(countdown)"
ok "the countdown goes 10, 9, 8 seconds, also on screen"

# Dragging: from the logo with the left button the splash follows the pointer
# exactly; the right button moves nothing.
read -r x0 y0 <<<"$(client_position "$splash")"
xdotool mousemove $((x0 + 130)) $((y0 + 50)) mousedown 1
for step in 1 2 3 4 5; do
  xdotool mousemove $((x0 + 130 + 8 * step)) $((y0 + 50 + 6 * step))
  sleep 0.05
done
xdotool mouseup 1
wait_for 5 position_is "$splash" $((x0 + 40)) $((y0 + 30)) ||
  fail "dragged by (40, 30) from ($x0, $y0), the splash is at $(client_position "$splash")"
read -r x1 y1 <<<"$(client_position "$splash")"
xdotool mousemove $((x1 + 130)) $((y1 + 50)) mousedown 3 mousemove $((x1 + 160)) $((y1 + 80))
sleep 0.3
xdotool mouseup 3
sleep 0.3
position_is "$splash" "$x1" "$y1" ||
  fail "a right-button drag moved the splash to $(client_position "$splash")"
xdotool mousemove 0 0
ok "the splash follows a left-button drag exactly; a right-button drag leaves it"

# The Up key opens the main window at once; the splash goes away.
xdotool windowactivate --sync "$splash" 2>/dev/null || true
xdotool key Up
find_window '^Trimwell 2\.01' main
wait_for 10 splash_gone || fail "the splash still shows beside the main window"
steps="$(countdown | wc -l)"
sleep 1.5
[[ "$(countdown | wc -l)" == "$steps" ]] || fail "the countdown went on after the main window opened"
outer="$(frame_geometry "$main")"
[[ "${outer%%+*}" == "244x345" ]] || fail "the main window's outer size is ${outer%%+*}, not 244x345"
ok "Up opens the main window 'Trimwell 2.01', 244 x 345 with its frame; the splash is gone and its countdown stopped"

# Maximised from its title bar the window fills the screen and stays so;
# restored, it is 244 x 345 again (the smallest it may be, too).
xdotool windowactivate --sync "$main" 2>/dev/null || true
double_click_title "$main"
wait_for 10 maximised "$main" || fail "a double click on the title bar did not maximise the main window"
sleep 0.5
maximised "$main" && outer_size_is "$main" 640x480 ||
  fail "the maximised main window is $(outer_size "$main") (maximised: $(maximised "$main" && echo yes || echo no))"
double_click_title "$main"
wait_for 10 not_maximised "$main" || fail "a double click on the title bar did not restore the main window"
wait_for 5 outer_size_is "$main" 244x345 ||
  fail "after maximise and restore the main window is $(outer_size "$main"), not 244x345"
ok "maximised the main window fills the 640 x 480 screen; restored, it is 244 x 345 again"

# The filename list: right-click in the list, "Load filename list...", the
# list's path typed into the file dialog.
xdotool mousemove --window "$main" 120 120 click 3
wait_for 10 popup_shown || fail "no context menu on a right-click in the list"
xdotool key Down Return
find_window '^Open$' dialog
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
xdotool type --delay 20 "$site/pages.list"
xdotool key Return
wait_for 20 no_visible_window '^Open$' || fail "the file dialog did not close"
xdotool mousemove 0 0
sleep 0.5
screenshot "$main" main-window-list.png
ok "the filename list loads through the context menu and the file dialog"

# Compress All: the button, then Yes from the keyboard.
read -r _ height <<<"$(xwininfo -id "$main" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')"
# The button strip lies above the 19-pixel status strip; the button at x 60..139.
xdotool mousemove --window "$main" 100 $((height - 19 - 26 + 13)) click 1
find_window '^Confirmation$' confirmation
traced "MessageBox Confirmation: Please click \"Yes\"" ||
  fail "the confirmation box does not ask the compression question"
xdotool windowactivate --sync "$confirmation" 2>/dev/null || true
xdotool key alt+y
find_window '^Compression Report$' report
xdotool windowactivate --sync "$report" 2>/dev/null || true
sleep 0.3
screenshot "$report" compression-report.png
# The title shows whole: drawn as wide as the whole title is (a cut title is
# narrower: "Compre... Report").
text_width="$(title_text_width "Compression Report")"
ink_width="$(title_ink_width "$report")"
((ink_width >= text_width - 4)) ||
  fail "the report's title is drawn $ink_width pixels wide, the whole title $text_width: it is cut (the box is $(outer_size "$report"))"
ok "the report box, $(outer_size "$report"), shows its title whole ($ink_width of $text_width pixels)"
new_total=0
for p in "${pages[@]}"; do new_total=$((new_total + $(stat -c %s "$site/$p"))); done
percent=$(((old_total - new_total) * 100 / old_total))
expected="MessageBox Compression Report: Total old size: $old_total bytes\rTotal new size: $new_total bytes\rCompression percentage: $percent%"
traced "$expected" || fail "the report does not read: $expected"
xdotool windowactivate --sync "$report" 2>/dev/null || true
xdotool key Return
wait_for 10 no_visible_window '^Compression Report$' || fail "the report did not close on Enter"
ok "Compress All, answered Yes, reports $old_total -> $new_total bytes ($percent%)"

for p in "${pages[@]}"; do
  cmp -s "$site/$p" "$work/$p" || fail "$p was not compacted as expected: $(od -c "$site/$p" | head -n5)"
done
ok "the three files on disk are compacted"

# Closing the main window ends the program with status 0.
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key alt+F4
wait_for 20 app_ended || fail "the program still runs 20 s after its main window closed"
status=0
wait "$app" || status=$?
[[ $status -eq 0 ]] || fail "the program ended with exit status $status"
ok "closing the main window ends the program with exit status 0"

echo "screenshots: $shots/splash.png $shots/main-window-list.png $shots/compression-report.png"
echo "real-window: $passed passed, 0 failed"
