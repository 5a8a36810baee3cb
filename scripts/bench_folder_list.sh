#!/usr/bin/env bash
# Times the directory list of the folder browsing controls on a folder of
# 10,000 subfolders (plus a hidden folder, a link to a folder and a few
# files) against `ls -d DIR/*/`, which lists the same folders:
#   - ls, best of RUNS (hyperfine when present, else a simple loop);
#   - trimwell_folder_list_bench on the same folder: a move into the folder
#     (list rebuilt, laid out, visible rows drawn), the fill alone, and the
#     drawing of the visible rows after a scroll, best of RUNS repetitions.
# Results go to bench/out/folder_list.md, with the fill against ls.
#
#   scripts/bench_folder_list.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}

source scripts/bench_lib.sh
release_build trimwell_folder_list_bench
bench=$build/trimwell_folder_list_bench

tree=$(mktemp -d /tmp/trimwell-folder-list-bench-XXXXXX)
trap 'rm -rf "$tree"' EXIT
dir=$tree/folders
echo "Generating $dir ..."
mkdir -p "$dir"
(cd "$dir" && mkdir {Site,assets,Été,img}-{0000..2499} .git && ln -s Site-0000 link-to-site &&
  touch index.html README.txt style.css)
shopt -s nullglob
listed=("$dir"/*/)
shopt -u nullglob
echo "${#listed[@]} subfolders for ls -d DIR/*/"

mkdir -p bench/out
out=bench/out/folder_list.md
ls_command="ls -d $dir/*/ >/dev/null"
ls_ms=$(command_ms min "$runs" "$ls_command")
echo "ls -d DIR/*/: best of $runs ${ls_ms} ms"

# Each benchmark repeated RUNS times; the best repetition's mean is kept.
"$bench" --folder="$dir" --benchmark_repetitions="$runs" \
  --benchmark_out="$tree/bench.csv" --benchmark_out_format=csv
best_of() {  # NAME: the best real time (ms) of the repetitions of one benchmark
  awk -F, -v name="\"$1\"" '
    $1 == name {
      t = $3; if ($5 == "us") t /= 1000; else if ($5 == "ns") t /= 1e6
      if (best == "" || t < best) best = t
    }
    END { printf "%.3f", best }' "$tree/bench.csv"
}

{
  echo "# Directory list of a folder of ${#listed[@]} subfolders"
  echo
  echo "$(nproc) cores, $(uname -sr); best of $runs runs each."
  echo
  echo "| what | ms | against ls |"
  echo "| --- | ---: | ---: |"
  echo "| \`ls -d DIR/*/ >/dev/null\` | $ls_ms | 1.00x |"
  for name in MoveIntoFolder/case_sensitive MoveIntoFolder/ignoring_case \
    FillItems/case_sensitive FillItems/ignoring_case; do
    ms=$(best_of "$name")
    echo "| $name | $ms | $(awk -v a="$ms" -v b="$ls_ms" 'BEGIN { printf "%.2fx", a / b }') |"
  done
  echo "| PaintVisibleRows/case_sensitive (one frame) | $(best_of PaintVisibleRows/case_sensitive) | |"
} >"$out"
cat "$out"
