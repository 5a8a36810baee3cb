#!/usr/bin/env bash
# Times "Compress All" in the desktop program's main window against the same
# one-file-at-a-time loop run headless (trimwell-cli --jobs 1), over the web
# sources of the bench corpus (scripts/make_corpus.py, about 1,500 files of
# 70 MB) listed once, and listed REPEAT times (by default as often as makes
# about 29,000 entries; the later passes find each file already compact):
#   - the window: trimwell_compress_all_bench, a shown main window holding the
#     list, Compress All clicked, from the confirmation until the report; it
#     also posts an event every 10 ms during the run and reports how long the
#     window took to answer (worst, median), against 100 ms;
#   - trimwell-cli --jobs 1 --yes --quiet --list LIST, the whole command, and
#     its start and list reading alone (--list-only over the same list), so
#     that the window is also set against the CLI's loop alone.
# Each run works on a fresh copy of the corpus (cp -r + sync), window and CLI
# back to back, in turns first; the first round of each list checks that
# both leave byte-identical trees. The window runs on a virtual X screen
# (Xvfb with openbox, the xcb platform) when both are installed, and on Qt's
# offscreen platform. Medians of RUNS; the ratio window / CLI is set against
# the goal 1.3. Results go to bench/out/compress_all.md.
#
#   scripts/bench_compress_all.sh [RUNS] [REPEAT]   (RUNS 5 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
repeat=${2:-}  # set below: the repeats that make about 29,000 entries
[[ $runs =~ ^[1-9][0-9]*$ && $repeat =~ ^([1-9][0-9]*)?$ ]] ||
  { echo "usage: $0 [RUNS] [REPEAT]" >&2; exit 2; }
goal=1.3
answer_goal=100

source scripts/bench_lib.sh
release_build trimwell-cli trimwell_compress_all_bench
cli=$PWD/$build/trimwell-cli
bench=$PWD/$build/trimwell_compress_all_bench

# The corpus is made once, again only when its generator changes (as the
# end-to-end benchmark makes it).
bench_corpus

scratch_folder "$PWD/$out/compress-all-XXXXXX"
tree=$work/tree

# The web sources (as the end-to-end benchmark picks them), as paths in the
# working copy: once, and REPEAT times over.
(cd "$corpus" && find . -type f \( -iname '*.htm*' -o -iname '*.asp*' -o -iname '*.php*' \
  -o -iname '*.cfm' \) | sort) | sed "s|^\./|$tree/|" >"$work/once.list"
files=$(wc -l <"$work/once.list")
repeat=${repeat:-$(((29000 + files / 2) / files))}
for ((i = 0; i < repeat; i++)); do cat "$work/once.list"; done >"$work/many.list"
web_mb=$(cd "$corpus" && sed "s|^$tree/||" "$work/once.list" | tr '\n' '\0' |
  xargs -0 cat | wc -c | awk '{ printf "%.1f", $1 / 1e6 }')

fresh_copy() {
  rm -rf "$tree"
  cp -r "$corpus" "$tree"
  sync
}

platforms=(offscreen)
if command -v Xvfb >/dev/null && command -v openbox >/dev/null; then
  source scripts/x_screen.sh
  start_x_screen
  platforms=(xcb offscreen)
else
  echo "No Xvfb and openbox: the xcb platform is left out."
fi

# run_list NAME: RUNS rounds of the window on each platform and the CLI, each
# on a fresh copy, back to back (the CLI last in odd rounds, first in even
# ones, so that neither always follows the other); lines "window PLATFORM MS
# WORST MEDIAN", "cli MS", "start MS" and "load LOAD" go to $work/NAME.txt.
run_list() {
  local name=$1 list=$work/$1.list results=$work/$1.txt run platform
  : >"$results"
  for ((run = 1; run <= runs; run++)); do
    ((run % 2 == 0)) && run_cli "$list" "$results"
    for platform in "${platforms[@]}"; do
      fresh_copy
      echo "load $(cut -d' ' -f1 /proc/loadavg)" >>"$results"
      QT_QPA_PLATFORM=$platform "$bench" "$list" 10 >"$work/last.txt"
      grep -qx ok "$work/last.txt" || { cat "$work/last.txt" >&2; exit 1; }
      echo "window $platform $(awk '$1 == "run" { r = $2 } $1 == "answer" { a = $2 " " $3 }
        END { print r, a }' "$work/last.txt")" >>"$results"
      if ((run == 1)); then
        rm -rf "$work/window.$platform"
        mv "$tree" "$work/window.$platform"
      fi
    done
    ((run % 2 == 1)) && run_cli "$list" "$results"
    if ((run == 1)); then
      for platform in "${platforms[@]}"; do
        if ! diff -r "$work/window.$platform" "$tree" >/dev/null; then
          echo "$name: the window ($platform) and trimwell-cli left different trees" >&2
          exit 1
        fi
        rm -rf "$work/window.$platform"
      done
      echo "$name: the window and trimwell-cli left byte-identical trees"
    fi
    echo "$name run $run/$runs: $(grep -v '^load' "$results" | tail -n $((${#platforms[@]} + 2)) |
      tr '\n' ' ')"
  done
}

# run_cli LIST RESULTS: trimwell-cli over a fresh copy, then its start and
# list reading alone (--list-only over the same list), not the loop. The
# copy lies in the source tree, whose .editorconfig the window does not
# read: --no-config, so that both follow the same rules.
run_cli() {
  local start
  fresh_copy
  start=${EPOCHREALTIME/[.,]/}
  "$cli" --no-config --jobs 1 --yes --quiet --list "$1"
  echo "cli $(((${EPOCHREALTIME/[.,]/} - start) / 1000))" >>"$2"
  start=${EPOCHREALTIME/[.,]/}
  "$cli" --no-config --list-only --list "$1" >/dev/null
  echo "start $(((${EPOCHREALTIME/[.,]/} - start) / 1000))" >>"$2"
}

# median [DECIMALS]: the median of the numbers on standard input.
median() {
  sort -g | awk -v d="${1:-1}" '{ v[NR] = $1 }
    END { if (NR) printf "%." d "f", v[int((NR + 1) / 2)]; else printf "-" }'
}
# Each run's ratio window / CLI, window and CLI measured back to back; with
# "loop", against the CLI less its start and list reading.
ratios() {  # NAME PLATFORM [loop]
  awk -v p="$2" -v loop="${3:-}" '$1 == "window" && $2 == p { w[++n] = $3 }
    $1 == "cli" { c[++m] = $2 } $1 == "start" { s[++k] = $2 }
    END { for (i = 1; i <= n && i <= m; i++) printf "%.3f\n", w[i] / (c[i] - (loop ? s[i] : 0)) }' \
    "$work/$1.txt"
}

mkdir -p "$out"
report=$out/compress_all.md
{
  echo "# Compress All in the window against trimwell-cli --jobs 1"
  echo
  echo "$(nproc) cores, $(uname -sr); Release build; medians of $runs runs, each on a fresh"
  echo "copy; $files web sources of $web_mb MB, listed once and $repeat times over."
  echo
}>"$report.head"
for name in once many; do
  run_list "$name"
done
{
  cat "$report.head"
  echo "| list | entries | what | median ms | ratio to the CLI | to its loop alone | goal |"
  echo "| --- | ---: | --- | ---: | ---: | ---: | ---: |"
  for name in once many; do
    entries=$(wc -l <"$work/$name.list")
    cli_ms=$(awk '$1 == "cli" { print $2 }' "$work/$name.txt" | median)
    start_ms=$(awk '$1 == "start" { print $2 }' "$work/$name.txt" | median)
    echo "| $name | $entries | \`trimwell-cli --jobs 1\` (start and list: $start_ms) | $cli_ms |" \
      "1.00x | | |"
    for platform in "${platforms[@]}"; do
      ms=$(awk -v p="$platform" '$1 == "window" && $2 == p { print $3 }' "$work/$name.txt" | median)
      echo "| $name | $entries | window ($platform) | $ms" \
        "| $(ratios "$name" "$platform" | median 2)x" \
        "| $(ratios "$name" "$platform" loop | median 2)x | ${goal}x |"
    done
  done
  echo
  echo "Ratios are medians of each run's ratio (window and CLI back to back); the loop alone is"
  echo "the CLI's time less that of \`trimwell-cli --list-only\` over the same list."
  echo
  echo "Answer time: an event posted every 10 ms during the run, until the window handled it."
  echo
  echo "| list | platform | worst ms (worst of runs) | median ms (median of runs) | goal |"
  echo "| --- | --- | ---: | ---: | ---: |"
  for name in once many; do
    for platform in "${platforms[@]}"; do
      worst=$(awk -v p="$platform" '$1 == "window" && $2 == p { print $4 }' "$work/$name.txt" |
        sort -g | tail -n1)
      med=$(awk -v p="$platform" '$1 == "window" && $2 == p { print $5 }' "$work/$name.txt" |
        median)
      echo "| $name | $platform | $worst | $med | < $answer_goal |"
    done
  done
  echo
  echo "Load average (1 min) before the runs: $(awk '$1 == "load" { print $2 }' "$work"/once.txt \
    "$work"/many.txt | sort -g | awk '{ v[NR] = $1 } END { printf "%s to %s", v[1], v[NR] }')."
} >"$report"
rm -f "$report.head"
cat "$report"
