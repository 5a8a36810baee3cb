#!/usr/bin/env bash
# Takes docs/folder-controls.png and docs/folder-controls-open.png (or into
# the folder given as the first argument): the drive selector and the
# directory list on a sample folder, as the paint test draws them on a
# virtual X screen with a window manager, closed and with the selector
# dropped down.
# Needs Xvfb and openbox (scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
out="${1:-docs}"
[[ -x "$build/trimwell_gui_tests" ]] || scripts/build.sh >/dev/null

work="$(mktemp -d)"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

source scripts/x_screen.sh
start_x_screen

mkdir -p "$out"
mkdir -m 700 "$work/run"
HOME="$work" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb TRIMWELL_SCREENSHOT_DIR="$out" \
  "$build/trimwell_gui_tests" --gtest_filter='FolderControlsPaintTest.*'
echo "$out/folder-controls.png $out/folder-controls-open.png"
