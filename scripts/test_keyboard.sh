#!/usr/bin/env bash
# The desktop program from start to report with key presses alone, in real
# windows on a virtual X screen (Xvfb) with openbox, driven by xdotool. The
# pointer is parked in a corner and never clicks. In order: Up opens the main
# window; Insert and Ctrl+O add a file each through the file dialog; Ctrl+D
# opens Add Directory, whose Enter adds the stored folder's matches; the Menu
# key opens the list's menu at its caret (not at the pointer) and saves the
# list; End selects the last entry, Tab reaches the "-" button, Space opens
# its menu, Down and Enter delete the entry after Yes; Ctrl+Return runs Compress All,
# Enter answers Yes, and the report reads the files' sizes; F1 opens the
# About box and Escape closes it; F10 opens the Help menu. Then a long run,
# loaded through Shift+F10's menu, is stopped with Escape: the report counts
# the files done, and exactly those changed on disk. Alt+F4 ends the program.
# The program's trace (TRIMWELL_TRACE=1) gives the message boxes' texts.
# Needs Xvfb, openbox, xdotool and x11-utils (scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
program="$build/trimwell"
settings="$build/settings.ini"
site=/tmp/trimwell-keyboard
winsite='C:'"${site//\//\\}"
work="$(mktemp -d)"
trace="$work/trace"
export XDG_CONFIG_HOME="$work/config"
pids=()
app=""
passed=0
splash="" main="" dialog="" adddir="" about=""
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
    import -window root "$build/keyboard-failure.png" 2>/dev/null &&
      echo "(the screen at the failure: $build/keyboard-failure.png)" >&2
  fi
  [[ -s "$trace" ]] && { echo "--- the program's trace:" >&2; cat "$trace" >&2; }
  echo "keyboard: $passed passed, 1 failed"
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
gone() { wait_for 20 no_visible_window "$1" || fail "'$1' is still shown 20 s on"; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"; }
splash_gone() { ! viewable "$splash"; }

# The program's pop-up menu on screen (a mapped override-redirect window of
# the program), on standard output.
popup_window() {
  local w
  for w in $(xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}'); do
    [[ -z "$splash" || $((w)) -ne $((splash)) ]] || continue
    xwininfo -id "$w" 2>/dev/null | grep -q "Override Redirect State: yes" && viewable "$w" &&
      xprop -id "$w" WM_CLASS 2>/dev/null | grep -q '"trimwell"' && { echo "$w"; return 0; }
  done
  return 1
}
popup_shown() { popup_window >/dev/null; }
no_popup_shown() { ! popup_shown; }
expect_popup() { wait_for 10 popup_shown || fail "$1"; }
position() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    END {printf "%d %d", x, y}'
}

traced() { grep -qF -- "$1" "$trace"; }
box_count() { grep -c "^trimwell: MessageBox $1" "$trace" || true; }
# Waits for the next message box titled $1 (its count above $2).
boxes_above() { (($(box_count "$1") > $2)); }
next_box() {
  local title=$1 before=$2
  wait_for 20 boxes_above "$title" "$before" || fail "no '$title' box within 20 s"
  find_window "^$title\$" dialog
}

# Types a path into the file dialog titled $1 and confirms it with Enter.
answer_file_dialog() {
  find_window "^$1\$" dialog
  xdotool type --delay 20 "$2"
  xdotool key Return
  gone "^$1\$"
}

# The list saved through the Menu key's menu: "Save filename list as...".
save_list() {
  xdotool key Menu
  expect_popup "the Menu key opened no menu"
  xdotool key Down Down Return
  answer_file_dialog 'Save As' "$1"
  wait_for 10 test -s "$1" || fail "the list was not saved to $1"
}

size_sum() {
  local total=0 f
  for f in "$@"; do total=$((total + $(stat -c %s "$f"))); done
  echo "$total"
}
report_text() {
  echo "MessageBox Compression Report: Total old size: $1 bytes\rTotal new size: $2 bytes\rCompression percentage: $((($1 - $2) * 100 / $1))%"
}

[[ -x "$program" ]] || fail "$program is not built (run scripts/build.sh)"
for tool in Xvfb openbox xdotool xwininfo xprop import; do
  command -v "$tool" >/dev/null || fail "$tool is missing (run scripts/setup.sh)"
done

# Two pages to add one by one, a folder of two more for Add Directory, and a
# folder of many small pages for the run that is stopped.
rm -rf "$site"
mkdir -p "$site/more" "$site/many"
loose='<html>\n  <body>\n\n    <p>Hello</p>\n  </body>\n</html>\n'
for f in index.html about.asp more/a.htm more/b.php; do printf "$loose" >"$site/$f"; done
many=10000
(
  cd "$site/many"
  for ((i = 0; i < many; i++)); do printf "$loose" >"p$i.html"; done
  for ((i = 0; i < many; i++)); do printf '%s\\many\\p%d.html\r\n' "$winsite" "$i"; done >../many.list
)
page_size="$(stat -c %s "$site/index.html")"

if [[ -e "$settings" ]]; then
  cp -p "$settings" "$work/settings.ini"
  settings_before=kept
else
  settings_before=absent
fi
printf '[Options]\r\nDirectory=%s\\more\r\nFileMask=*.htm*;*.php\r\nSubDirectories=False\r\n' \
  "$winsite" >"$settings"

start_x_session
start_program
# The pointer rests in the screen's corner, away from every window.
xdotool mousemove 635 475

find_window '^Trimwell$' splash
wait_for 10 traced "Splash.Label5 10 seconds left" || fail "the splash's countdown did not start"
xdotool key Up
find_window '^Trimwell 2\.01' main
wait_for 10 splash_gone || fail "the splash still shows beside the main window"
ok "Up opens the main window"

xdotool key Insert
answer_file_dialog Open "$site/index.html"
xdotool key ctrl+o
answer_file_dialog Open "$site/about.asp"
ok "Insert and Ctrl+O each add a file through the file dialog"

xdotool key ctrl+d
find_window '^Add Directory\.\.\.$' adddir
wait_for 5 traced "DF.NewDirectoryListBox1 $winsite\\more" || fail "the dialog does not show $winsite\\more"
xdotool key Return
gone '^Add Directory\.\.\.$'
ok "Ctrl+D opens Add Directory; Enter adds the folder's matches and closes it"

# The caret is on the first entry: the menu opens at its row, in the list's
# top left corner, far from the pointer.
xdotool key Menu
expect_popup "the Menu key opened no menu"
read -r mx my <<<"$(position "$main")"
read -r px py <<<"$(position "$(popup_window)")"
((px >= mx && px <= mx + 10 && py >= my + 15 && py <= my + 60)) ||
  fail "the list's menu opened at ($px, $py), not below the first row of the list at ($mx, $my)"
xdotool key Escape
wait_for 5 no_popup_shown || fail "Escape did not close the list's menu"
save_list "$work/added.list"
printf '%s\r\n' "$winsite\\index.html" "$winsite\\about.asp" "$winsite\\more\\a.htm" \
  "$winsite\\more\\b.php" >"$work/expected.list"
cmp -s "$work/added.list" "$work/expected.list" || fail "the list reads $(cat -A "$work/added.list")"
ok "the Menu key opens the list's menu at the caret ($px, $py; window at $mx, $my); its Save writes the four files"

# The "-" button's menu: the last entry selected (End), Tab Tab, Space,
# Down to "Delete Selected...", Enter, and Enter for Yes.
questions="$(box_count Confirmation)"
xdotool key End Tab Tab space
expect_popup "Space on the - button opened no menu"
xdotool key Down Return
next_box Confirmation "$questions"
traced "MessageBox Confirmation: Do you want to delete the selected item(s)" ||
  fail "the - menu's first item did not ask to delete the selected entries"
xdotool key Return
gone '^Confirmation$'
# Back from the "-" button to the list, whose menu saves it.
xdotool key shift+Tab shift+Tab
save_list "$work/deleted.list"
head -n 3 "$work/expected.list" | cmp -s - "$work/deleted.list" ||
  fail "after Delete Selected the list reads $(cat -A "$work/deleted.list")"
ok "End, Tab, Tab, Space, Down and Enter reach Delete Selected, which removes the last entry"

old_total="$(size_sum "$site/index.html" "$site/about.asp" "$site/more/a.htm")"
questions="$(box_count Confirmation)"
reports="$(box_count 'Compression Report')"
xdotool key ctrl+Return
next_box Confirmation "$questions"
xdotool key Return
next_box 'Compression Report' "$reports"
new_total="$(size_sum "$site/index.html" "$site/about.asp" "$site/more/a.htm")"
traced "$(report_text "$old_total" "$new_total")" || fail "the report does not read $old_total -> $new_total"
((new_total < old_total)) || fail "nothing was compacted"
[[ "$(stat -c %s "$site/more/b.php")" == "$page_size" ]] || fail "the deleted entry was compacted"
xdotool key Return
gone '^Compression Report$'
ok "Ctrl+Return and Enter compact the three files and report $old_total -> $new_total bytes"

xdotool key F1
find_window '^About Trimwell$' about
xdotool key Escape
gone '^About Trimwell$'
xdotool key F10
expect_popup "F10 opened no menu"
xdotool key Escape
wait_for 5 no_popup_shown || fail "Escape did not close the Help menu"
ok "F1 opens the About box and Escape closes it; F10 opens the Help menu"

# A long run: the list of $many pages loaded (Shift+F10's menu), Compress
# All, and Escape once the run is under way.
xdotool key shift+F10
expect_popup "Shift+F10 opened no menu"
xdotool key Down Return
answer_file_dialog Open "$site/many.list"
questions="$(box_count Confirmation)"
reports="$(box_count 'Compression Report')"
xdotool key ctrl+Return
next_box Confirmation "$questions"
xdotool key Return
gone '^Confirmation$'
sleep 0.1  # the window manager gives the keyboard back to the main window
xdotool key Escape
next_box 'Compression Report' "$reports"
# The files' sizes in list order: the first ones compacted, the rest not.
read -r -a sizes <<<"$(cd "$site/many" && eval stat -c %s "p{0..$((many - 1))}.html" | tr '\n' ' ')"
done_files=0
while ((done_files < many && sizes[done_files] != page_size)); do done_files=$((done_files + 1)); done
((done_files > 0 && done_files < many)) || fail "Escape left $done_files of $many files compacted"
for ((i = done_files; i < many; i++)); do
  ((sizes[i] == page_size)) || fail "p$i.html was compacted after p$((done_files - 1)).html was left"
done
tight_size="$(stat -c %s "$site/many/p0.html")"
traced "$(report_text $((done_files * page_size)) $((done_files * tight_size)))" ||
  fail "the report does not count the $done_files files done"
xdotool key Return
gone '^Compression Report$'
ok "Escape stops the run: $done_files of $many files compacted, in order, and the report counts them"

close_main_window
ok "Alt+F4 ends the program with exit status 0"
echo "keyboard: $passed passed, 0 failed"
