#!/usr/bin/env bash
# Takes docs/main-window.png: the main window on a virtual X screen with a
# window manager, with a few files in its list, loaded through the list's
# "Load filename list..." menu the way a user would load them.
# Needs Xvfb, openbox, xdotool, x11-utils and ImageMagick (scripts/setup.sh).
set -euo pipefail
# The program in English, the language of the texts checked and pictured here.
export LC_ALL=C.UTF-8 LANGUAGE=
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
out="docs/main-window.png"
[[ -x "$build/trimwell" ]] || scripts/build.sh >/dev/null

# Fixed sample folder, so the picture is the same on every run.
site=/tmp/trimwell-screenshot
work="$(mktemp -d)"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work" "$site"
}
trap cleanup EXIT

rm -rf "$site"
mkdir -p "$site/shop"
page=$'<html>\n  <body>\n    <p>Welcome</p>\n  </body>\n</html>\n'
for f in index.html about.html news.asp events.cfm shop/cart.php; do printf '%s' "$page" >"$site/$f"; done
printf 'C:\\tmp\\trimwell-screenshot\\%s\r\n' index.html about.html news.asp events.cfm \
  'shop\cart.php' >"$site/site.list"

# The first visible window whose name matches; retried, because a search
# fails outright when a window vanishes while it looks.
wait_window() {
  local found=""
  for _ in $(seq 100); do
    found="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)"
    [[ -n "$found" ]] && break
    sleep 0.2
  done
  [[ -n "$found" ]] || { echo "no window named $1" >&2; return 1; }
  echo "$found"
}

source scripts/x_screen.sh
start_x_screen

mkdir -m 700 "$work/run"
HOME="$work" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb "$build/trimwell" &
pids+=($!)
wid="$(wait_window '^Trimwell 2\.01')"

# Right-click the list, take the first item of its menu, type the list's path.
xdotool mousemove --window "$wid" 120 120 click 3
sleep 0.5
xdotool key Down Return
wait_window '^Open$' >/dev/null
xdotool type --delay 20 "$site/site.list"
xdotool key Return
sleep 1
# Select the second entry, then move the pointer away so no hint shows.
xdotool mousemove --window "$wid" 60 38 click 1
xdotool mousemove 0 0
sleep 0.5

frame="$(xwininfo -id "$wid" -tree | awk '/Parent window id/ {print $4}')"
geometry="$(xwininfo -id "$frame" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
  /Width:/ {w=$2} /Height:/ {h=$2} END {printf "%dx%d+%d+%d", w, h, x, y}')"
mkdir -p docs
import -window root png:- | convert - -crop "$geometry" +repage -strip "$out"

xdotool windowactivate --sync "$wid" key alt+F4
echo "$out ($geometry)"
