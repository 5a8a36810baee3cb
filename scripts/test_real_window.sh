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
# sizes in a box whose title shows whole. Then "Add Directory..." from the "+"
# button's menu: the dialog shows, centred, the folder stored in
# build/settings.ini (written before the start, the file found there put back
# at the end); Tab, Down and Enter move it one folder down, which settings.ini
# records at once; Add appends the folder's matches, in search order, to the
# main list (saved through the list's context menu and the file dialog, and
# compared with trimwell-cli --list-only); Compress All compacts them on disk,
# and settings.ini holds the folder, masks and sub-directories choice. Once
# more on a generated tree of 40,000 files, with "Include sub-directories"
# ticked: STOP (Escape), pressed while the search runs, closes the dialog and leaves a
# strict prefix of the search order in the list. Closing the main window ends
# the program with exit status 0.
#
# What the windows show is read from the screen and, for texts, from the
# program's trace (TRIMWELL_TRACE=1: one line on standard error per countdown
# step, per message box, per folder the Add Directory dialog's list moves to,
# and when its Cancel button turns into STOP). Screenshots of the splash, the
# main window, the report and the Add Directory dialog (also with its drive
# selector dropped down) go to $BUILD_DIR/screenshots (or $SCREENSHOT_DIR;
# SCREENSHOT_DIR=docs renews the README's pictures); on a failure the whole
# screen goes to $BUILD_DIR/real-window-failure.png.
# Needs Xvfb, xauth, openbox, xdotool, x11-utils, fontconfig and ImageMagick
# (scripts/setup.sh).
set -euo pipefail
# The program in English, the language of the texts checked and pictured here.
export LC_ALL=C.UTF-8 LANGUAGE=
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
shots="${SCREENSHOT_DIR:-$build/screenshots}"
program="$build/trimwell"
cli="$build/trimwell-cli"
# A program run from its build tree keeps its settings beside it.
settings="$build/settings.ini"

# A fixed folder, so the paths in the screenshots are the same on every run.
site=/tmp/trimwell-real-window
winsite='C:'"${site//\//\\}"  # the same folder as the program shows it
work="$(mktemp -d)"
trace="$work/trace"
# The program's per-user files (the drive letters it remembers) stay in the
# scratch folder, not in the home folder of whoever runs the test.
export XDG_CONFIG_HOME="$work/config"
pids=()
app=""
passed=0
# Window ids, set by find_window.
splash="" main="" dialog="" confirmation="" report="" adddir=""
# What settings.ini was before the test: "kept" (copied to $work), "absent".
settings_before=""

cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  case "$settings_before" in
    kept) mv -f "$work/settings.ini" "$settings" ;;
    absent) rm -f "$settings" ;;
  esac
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

source scripts/x_session.sh

# The first visible window whose name matches the pattern, on standard output.
visible_window() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 | grep .
}

no_visible_window() { ! visible_window "$1" >/dev/null; }

viewable() { xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"; }

splash_gone() { ! viewable "$splash"; }

# A pop-up (a menu, a drop-down list) is up: a mapped top-level window of the
# program that has no window manager's frame (override-redirect) and is not
# the splash. (Openbox keeps such a window of its own, off screen.)
popup_shown() {
  local w
  for w in $(xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}'); do
    [[ $((w)) -ne $((splash)) ]] || continue
    xwininfo -id "$w" 2>/dev/null | grep -q "Override Redirect State: yes" && viewable "$w" &&
      xprop -id "$w" WM_CLASS 2>/dev/null | grep -q '"trimwell"' && return 0
  done
  return 1
}

no_popup_shown() { ! popup_shown; }

# Waits up to 20 s for a window, sets the variable named $2 to its id.
find_window() {
  local id
  { wait_for 20 visible_window "$1" >/dev/null && id="$(visible_window "$1")"; } ||
    fail "no visible window named '$1' within 20 s"
  printf -v "$2" '%s' "$id"
}

traced() { grep -qF -- "$1" "$trace"; }
traced_line() { grep -qxF -- "trimwell: $1" "$trace"; }
traced_count() { grep -cxF -- "trimwell: $1" "$trace" || true; }
stop_shown() { (($(traced_count "DF.BitBtn2 STOP") > $1)); }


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

client_height() { xwininfo -id "$1" | awk '/Height:/ {print $2}'; }

client_position() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    END {printf "%d %d", x, y}'
}

# Whether a window of size $3 x $4 at ($1, $2) is centred on the 640 x 480
# screen, within two pixels (the frame's own borders round either way).
centred() {
  local dx=$((2 * $1 + $3 - 640)) dy=$((2 * $2 + $4 - 480))
  ((${dx#-} <= 4 && ${dy#-} <= 4))
}

# Whether a window's frame is centred on the screen.
centred_frame() {
  local fw fh fx fy
  IFS='x+' read -r fw fh fx fy <<<"$(frame_geometry "$1")"
  centred "$fx" "$fy" "$fw" "$fh"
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

settings_are() { printf '%s' "$1" | cmp -s - "$settings"; }

# A click on the main window's button strip, which lies above the 19-pixel
# status strip: "+" at x 0..24, "-" at 30..54, "Compress All" at 60..139.
click_button_strip() {
  xdotool mousemove --window "$main" "$1" $(($(client_height "$main") - 19 - 26 + 13)) click 1
}

# "Add Directory...", the second entry of the "+" button's menu, taken with
# the keyboard; sets $adddir.
open_add_directory() {
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  click_button_strip 12
  wait_for 10 popup_shown || fail "no menu on a click on the + button"
  xdotool key Down Down Return
  find_window '^Add Directory\.\.\.$' adddir
  xdotool windowactivate --sync "$adddir" 2>/dev/null || true
}

# Clicks in the Add Directory dialog, in client coordinates: the drive
# selector at 8,8 265x22, "Include sub-directories" at 8,245, Add at 120,264
# and Cancel (STOP) at 200,264, both 75x25.
click_in_dialog() { xdotool mousemove --window "$adddir" "$1" "$2" click 1; }
add_directory_closed() { no_visible_window '^Add Directory\.\.\.$'; }

# Saves the main list to file $1: "Save filename list as..." from the list's
# context menu, the name typed into the file dialog.
save_list() {
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  xdotool mousemove --window "$main" 120 120 click 3
  wait_for 10 popup_shown || fail "no context menu on a right-click in the list"
  xdotool key Down Down Return
  find_window '^Save As$' dialog
  xdotool windowactivate --sync "$dialog" 2>/dev/null || true
  xdotool type --delay 20 "$1"
  xdotool key Return
  wait_for 20 no_visible_window '^Save As$' || fail "the Save As dialog did not close"
  wait_for 10 test -s "$1" || fail "the list was not saved to $1"
  xdotool mousemove 0 0
}

# The search order of trimwell-cli --list-only, as a filename list (CR LF).
search_order() { "$cli" --list-only "$@" | sed 's/$/\r/'; }

# Compress All, answered Yes from the keyboard; sets $report.
compress_all() {
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  click_button_strip 100
  find_window '^Confirmation$' confirmation
  traced "MessageBox Confirmation: Please click \"Yes\"" ||
    fail "the confirmation box does not ask the compression question"
  xdotool windowactivate --sync "$confirmation" 2>/dev/null || true
  xdotool key alt+y
  find_window '^Compression Report$' report
  xdotool windowactivate --sync "$report" 2>/dev/null || true
}

# The notice that may follow a report (files that lost the indentation inside
# <pre> blocks), traced as a message box of the report's title.
notices_traced() { grep -c '^trimwell: MessageBox Compression Report: .* lost the indentation' "$trace" || true; }

close_report() {
  local notices
  notices=$(notices_traced)
  xdotool windowactivate --sync "$report" 2>/dev/null || true
  xdotool key Return
  old_report_gone() { ! viewable "$report"; }
  wait_for 10 old_report_gone || fail "the report did not close on Enter"
  # A run that flattened such blocks follows the report with that notice, in a
  # box of the same title: Enter closes it too.
  if (($(notices_traced) > notices)); then
    find_window '^Compression Report$' report
    xdotool windowactivate --sync "$report" 2>/dev/null || true
    xdotool key Return
  fi
  wait_for 10 no_visible_window '^Compression Report$' || fail "the report did not close on Enter"
}

# The sizes of the files named, added up.
total_size() {
  local total=0 file
  for file in "$@"; do total=$((total + $(stat -c %s "$file"))); done
  echo "$total"
}

# What the report says for a run from $1 bytes to $2.
report_text() {
  echo "MessageBox Compression Report: Total old size: $1 bytes\rTotal new size: $2 bytes\rCompression percentage: $((($1 - $2) * 100 / $1))%"
}

[[ -x "$program" && -x "$cli" ]] || fail "$program or $cli is not built (run scripts/build.sh)"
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
old_total="$(total_size "${pages[@]/#/$site/}")"

# For Add Directory: the site's first sub-folder, "pages", holds two pages the
# stored masks match, one they do not, and a large tree of 200 folders with
# 100 + 50 matching names and 50 others each, searched only with
# sub-directories included; a second sub-folder, "styles".
mkdir -p "$site/pages/big" "$site/styles"
printf '<html>\n  <head>\n    <title>Pages</title>\n\n  </head>\n</html>\n' >"$site/pages/index.htm"
printf '<?php\n    $n = 1;\n\n    echo $n;\n?>\n' >"$site/pages/about.php"
printf '<%%\n  Response.Write "contact"\n%%>\n' >"$site/pages/contact.asp"
printf 'p {\n  margin: 0;\n}\n' >"$site/styles/site.css"
printf '<html>\r\n<head>\r\n<title>Pages</title>\r\n</head>\r\n</html>\r\n' >"$work/pages-index.htm"
printf '<?php\r\n$n = 1;\r\necho $n;\r\n?>\r\n' >"$work/pages-about.php"
cp "$site/pages/contact.asp" "$work/pages-contact.asp"
(
  cd "$site/pages/big"
  mkdir d{000..199}
  touch d{000..199}/p{000..099}.html
  touch d{000..199}/s{000..049}.php
  touch d{000..199}/n{000..049}.txt
)

# The settings the dialog starts from: the site, two masks, no sub-directories.
# Whatever file was there comes back at the end.
if [[ -e "$settings" ]]; then
  cp -p "$settings" "$work/settings.ini"
  settings_before=kept
else
  settings_before=absent
fi
masks='*.htm*;*.php'
printf '[Options]\r\nDirectory=%s\r\nFileMask=%s\r\nSubDirectories=False\r\n' \
  "$winsite" "$masks" >"$settings"

start_x_session
start_program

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
compress_all
sleep 0.3
screenshot "$report" compression-report.png
# The title shows whole: drawn as wide as the whole title is (a cut title is
# narrower: "Compre... Report").
text_width="$(title_text_width "Compression Report")"
ink_width="$(title_ink_width "$report")"
((ink_width >= text_width - 4)) ||
  fail "the report's title is drawn $ink_width pixels wide, the whole title $text_width: it is cut (the box is $(outer_size "$report"))"
ok "the report box, $(outer_size "$report"), shows its title whole ($ink_width of $text_width pixels)"
new_total="$(total_size "${pages[@]/#/$site/}")"
expected="$(report_text "$old_total" "$new_total")"
traced "$expected" || fail "the report does not read: $expected"
close_report
ok "Compress All, answered Yes, reports $old_total -> $new_total bytes"

for p in "${pages[@]}"; do
  cmp -s "$site/$p" "$work/$p" || fail "$p was not compacted as expected: $(od -c "$site/$p" | head -n5)"
done
ok "the three files on disk are compacted"

# Add Directory, from the "+" button's menu: centred with its frame, showing
# the stored folder.
open_add_directory
[[ "$(xwininfo -id "$adddir" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')" == 282x296 ]] ||
  fail "the Add Directory dialog's client area is not 282 x 296"
wait_for 5 centred_frame "$adddir" ||
  fail "the Add Directory dialog is not centred: its frame is $(frame_geometry "$adddir")"
wait_for 5 traced_line "DF.NewDirectoryListBox1 $winsite" ||
  fail "the dialog does not show the stored folder $winsite"
sleep 0.3
screenshot "$adddir" add-directory.png
ok "Add Directory... opens from the + menu, centred ($(frame_geometry "$adddir")), showing the stored folder $winsite"

# The drive selector, dropped down with a click and closed with Escape; the
# dialog stays.
click_in_dialog 140 19
wait_for 10 popup_shown || fail "the drive selector did not drop down"
sleep 0.3
screenshot "$adddir" add-directory-drives.png
xdotool key Escape
wait_for 10 no_popup_shown || fail "Escape did not close the drive list"
sleep 0.3
visible_window '^Add Directory\.\.\.$' >/dev/null || fail "Escape closed the dialog with its drive list"
ok "the drive selector drops down and closes with Escape, the dialog staying"

# One folder down with the keyboard: Tab to the list, Down, Enter. The
# settings file has the new folder at once.
xdotool key Tab Down Return
wait_for 5 traced_line "DF.NewDirectoryListBox1 $winsite\\pages" ||
  fail "Tab, Down and Enter did not move the list to $winsite\\pages"
wait_for 5 grep -qF "Directory=$winsite\\pages"$'\r' "$settings" ||
  fail "settings.ini does not hold the new folder: $(cat -A "$settings")"
ok "Tab, Down and Enter open $winsite\\pages; settings.ini records it at once"

# Add: the folder's matches for the stored masks, without its sub-folders,
# join the three files in the main list; the dialog closes.
click_in_dialog 157 276
wait_for 20 add_directory_closed || fail "the dialog did not close after the search"
save_list "$work/after-add.list"
{
  cat "$site/pages.list"
  search_order --no-recurse --mask "$masks" "$winsite\\pages"
} >"$work/expected-add.list"
cmp -s "$work/after-add.list" "$work/expected-add.list" ||
  fail "after Add the list reads $(cat -A "$work/after-add.list"), not $(cat -A "$work/expected-add.list")"
ok "Add appends $winsite\\pages's matches for \"$masks\" to the list, in search order"

# Compress All over the five files: the two new pages are compacted, the page
# the masks leave out is not.
listed=("${pages[@]/#/$site/}" "$site/pages/index.htm" "$site/pages/about.php")
old_total="$(total_size "${listed[@]}")"
compress_all
new_total="$(total_size "${listed[@]}")"
expected="$(report_text "$old_total" "$new_total")"
traced "$expected" || fail "the report does not read: $expected"
close_report
for p in index.htm about.php contact.asp; do
  cmp -s "$site/pages/$p" "$work/pages-$p" || fail "pages/$p is not as expected: $(od -c "$site/pages/$p" | head -n5)"
done
expected=$'[Options]\r\nDirectory='"$winsite"$'\\pages\r\nFileMask='"$masks"$'\r\nSubDirectories=False\r\n'
settings_are "$expected" || fail "settings.ini reads $(cat -A "$settings")"
ok "Compress All compacts the added pages ($old_total -> $new_total bytes); settings.ini holds the folder, masks and no sub-directories"

# Once more, on the large tree: one folder down to "big", sub-directories
# ticked (settings.ini has it at once), Add, and STOP while it searches.
open_add_directory
xdotool key Tab Down Return
# The dialog came back at $winsite\pages: its first sub-folder is "big".
wait_for 5 traced_line "DF.NewDirectoryListBox1 $winsite\\pages\\big" ||
  fail "the dialog did not come back at $winsite\\pages, or did not move to its sub-folder big"
click_in_dialog 14 253
wait_for 5 grep -qF "SubDirectories=True"$'\r' "$settings" ||
  fail "ticking \"Include sub-directories\" left settings.ini at $(cat -A "$settings")"
# The search takes about a tenth of a second, too short to aim a click at:
# Enter (Add, the default button) and Escape (STOP, the Cancel button's key)
# go in one go, and Escape waits in the queue until the search lets events
# through, a few milliseconds into it.
stops="$(traced_count "DF.BitBtn2 STOP")"
xdotool key --delay 10 Return Escape
wait_for 10 stop_shown "$stops" || fail "Cancel did not turn into STOP after Add"
wait_for 10 add_directory_closed || fail "the dialog did not close within 10 s of STOP"
ok "STOP (Escape), pressed while the search runs, closes the dialog"
save_list "$work/after-stop.list"
search_order --mask "$masks" "$winsite\\pages\\big" >"$work/big-order.list"
before="$(wc -l <"$work/after-add.list")"
all="$(wc -l <"$work/big-order.list")"
head -n "$before" "$work/after-stop.list" | cmp -s - "$work/after-add.list" ||
  fail "the entries before the search changed"
tail -n +$((before + 1)) "$work/after-stop.list" >"$work/stopped.list"
found="$(wc -l <"$work/stopped.list")"
((found > 0 && found < all)) || fail "STOP left $found of the $all matches"
head -n "$found" "$work/big-order.list" | cmp -s - "$work/stopped.list" ||
  fail "the $found entries STOP left are not the first $found of the search order"
expected=$'[Options]\r\nDirectory='"$winsite"$'\\pages\\big\r\nFileMask='"$masks"$'\r\nSubDirectories=True\r\n'
settings_are "$expected" || fail "settings.ini reads $(cat -A "$settings")"
ok "the list holds the first $found of the $all matches in search order; settings.ini holds big, masks and sub-directories"

# Closing the main window ends the program with status 0.
close_main_window
ok "closing the main window ends the program with exit status 0"

echo "screenshots: $shots/{splash,main-window-list,compression-report,add-directory,add-directory-drives}.png"
echo "real-window: $passed passed, 0 failed"
