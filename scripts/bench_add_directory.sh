#!/usr/bin/env bash
# Times the Add Directory dialog on a generated tree of 100,000 entries
# (1,110 folders, 98,890 files) of which 10,000 files match the dialog's
# default masks "*.*htm*;*.*asp*;*.*php*;*.cfm":
#   - trimwell-cli --list-only over the tree (the same masks are its default),
#     median of RUNS (hyperfine when present, else a simple loop);
#   - trimwell_add_directory_bench: the dialog adding the tree into a shown
#     main window, from the Add click until the dialog closed, median of RUNS;
#     the list must hold the CLI's paths in the CLI's order;
#   - STOP: a click posted at STOPS points of the search, worst and median
#     time until the search ended.
# The dialog runs on Qt's offscreen platform, and on a virtual X screen
# (Xvfb with openbox, the xcb platform) when both are installed.
# Results go to bench/out/add_directory.md.
#
#   scripts/bench_add_directory.sh [RUNS] [STOPS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
stops=${2:-10}

source scripts/bench_lib.sh
release_build trimwell-cli trimwell_add_directory_bench
cli=$build/trimwell-cli
bench=$build/trimwell_add_directory_bench

scratch_folder /tmp/trimwell-add-directory-bench-XXXXXX
tree=$work/tree
echo "Generating the tree in $tree ..."
mkdir -p "$tree"
(cd "$tree" && touch root{0..9}.txt)
for a in {0..9}; do
  mkdir -p "$tree/d$a"
  (cd "$tree/d$a" && touch note{0..3}.txt logo{0..3}.png)
  for b in {0..9}; do
    mkdir -p "$tree/d$a/s$b"
    (cd "$tree/d$a/s$b" && touch note{0..3}.txt logo{0..3}.png)
    for c in {0..9}; do
      dir=$tree/d$a/s$b/l$c
      mkdir -p "$dir"
      # 10 matches (one upper-case name among them) and 88 other files.
      (cd "$dir" && touch page{0..2}.html doc0.HTM inc{0..2}.php old{0..1}.asp t0.cfm \
        style{00..21}.css app{00..21}.js img{00..21}.png readme{00..21}.txt)
    done
  done
done
entries=$(find "$tree" -mindepth 1 | wc -l)
"$cli" --list-only "$tree" >"$work/cli.txt"
matches=$(wc -l <"$work/cli.txt")
echo "$entries entries, $matches matches"
[[ $entries == 100000 && $matches == 10000 ]] || { echo "unexpected tree" >&2; exit 1; }

cli_command="$cli --list-only $tree >/dev/null"
cli_ms=$(command_ms median "$runs" "$cli_command")
echo "trimwell-cli --list-only: median ${cli_ms} ms"

# One platform's run of the dialog bench; its lines go to $work/PLATFORM.txt.
run_dialog() {
  local platform=$1
  echo "The dialog on $platform ..."
  QT_QPA_PLATFORM=$platform "$bench" "$tree" "$work/cli.txt" "$runs" "$stops" |
    tee "$work/$platform.txt"
  grep -qx ok "$work/$platform.txt"
}
platforms=(offscreen)
run_dialog offscreen
if command -v Xvfb >/dev/null && command -v openbox >/dev/null; then
  source scripts/x_screen.sh
  start_x_screen
  run_dialog xcb
  platforms+=(xcb)
else
  echo "No Xvfb and openbox: the xcb platform is left out."
fi

median_of() {  # KIND FILE: the median of the "KIND MS ..." lines
  awk -v kind="$1" '$1 == kind && $2 != "late" { print $2 }' "$2" | sort -g |
    awk '{ t[NR] = $1 } END { if (NR) printf "%.1f", t[int((NR + 1) / 2)]; else printf "-" }'
}
worst_of() {
  awk -v kind="$1" '$1 == kind && $2 != "late" { print $2 }' "$2" | sort -g | tail -n1
}

mkdir -p bench/out
out=bench/out/add_directory.md
{
  echo "# Add Directory over a tree of $entries entries, $matches matches"
  echo
  echo "$(nproc) cores, $(uname -sr); Release build; medians of $runs runs;"
  echo "STOP posted at $stops points spread over the search."
  echo
  echo "| what | median ms | against the CLI |"
  echo "| --- | ---: | ---: |"
  echo "| \`trimwell-cli --list-only\` | $cli_ms | 1.00x |"
  for platform in "${platforms[@]}"; do
    ms=$(median_of add "$work/$platform.txt")
    echo "| dialog, Add click to closed ($platform) | $ms |" \
      "$(awk -v a="$ms" -v b="$cli_ms" 'BEGIN { printf "%.2fx", a / b }') |"
  done
  echo
  echo "| STOP, posted click to search ended | median ms | worst ms | late |"
  echo "| --- | ---: | ---: | ---: |"
  for platform in "${platforms[@]}"; do
    late=$(grep -c '^stop late' "$work/$platform.txt" || true)
    echo "| $platform | $(median_of stop "$work/$platform.txt") |" \
      "$(worst_of stop "$work/$platform.txt") | $late |"
  done
} >"$out"
cat "$out"
