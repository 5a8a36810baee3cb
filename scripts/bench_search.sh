#!/usr/bin/env bash
# Times the folder search on a generated tree of about 100,000 entries
# (1,110 folders, 99,000 files of web and other kinds) against find(1):
#   - one mask: trimwell_search_bench (the component with an empty message
#     hook) and trimwell-cli --list-only, against find -iname '*.htm*';
#   - the CLI's default masks, against find with the same four -iname tests:
#     the ratio of the medians is printed next to its goal (1.3), with the
#     machine's load;
#   - the memory of the folder listings that the search keeps for its later
#     masks (the most held at once, per entry of the tree) and the peak
#     resident size with four masks and with one.
# Results go to bench/out/search.md. Uses hyperfine when present.
#
#   scripts/bench_search.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}

source scripts/bench_lib.sh
release_build trimwell-cli trimwell_search_bench
cli=$build/trimwell-cli
bench=$build/trimwell_search_bench

tree=$(mktemp -d /tmp/trimwell-search-bench-XXXXXX)
trap 'rm -rf "$tree"' EXIT
echo "Generating the tree in $tree ..."
for a in {0..9}; do
  for b in {0..9}; do
    for c in {0..9}; do
      dir=$tree/d$a/s$b/l$c
      mkdir -p "$dir"
      (cd "$dir" && touch page{00..21}.html doc{00..10}.HTM inc{00..15}.php old{0..5}.asp \
        t{0..4}.cfm style{00..10}.css app{00..10}.js img{00..13}.png readme{0..2}.txt)
    done
  done
done
entries=$(find "$tree" -mindepth 1 | wc -l)
echo "$entries entries"

# The outputs must agree before the timings mean anything.
one_find=$(find "$tree" -iname '*.htm*' | wc -l)
one_cli=$("$cli" --list-only --mask '*.*htm*' "$tree" | wc -l)
all_find=$(find "$tree" \( -iname '*.*htm*' -o -iname '*.*asp*' -o -iname '*.*php*' \
  -o -iname '*.cfm' \) | wc -l)
all_cli=$("$cli" --list-only "$tree" | wc -l)
echo "matches: one mask find $one_find, cli $one_cli; default masks find $all_find, cli $all_cli"
[[ $one_find == "$one_cli" && $all_find == "$all_cli" ]] || { echo "outputs differ" >&2; exit 1; }

# interleaved_medians RUNS A B: runs A and B in turn RUNS times after a
# warm-up; prints the median wall time of each in milliseconds.
interleaved_medians() {
  local runs=$1 a=$2 b=$3 ta=() tb=() start i
  eval "$a"
  eval "$b"
  for ((i = 0; i < runs; i++)); do
    start=${EPOCHREALTIME/[.,]/}
    eval "$a"
    ta+=($((${EPOCHREALTIME/[.,]/} - start)))
    start=${EPOCHREALTIME/[.,]/}
    eval "$b"
    tb+=($((${EPOCHREALTIME/[.,]/} - start)))
  done
  median() { printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END { printf "%.1f", t[int((NR + 1) / 2)] / 1000 }'; }
  echo "$(median "${ta[@]}") $(median "${tb[@]}")"
}

# cpu_ms RUNS COMMAND: the median user+sys CPU time of the shell command over
# RUNS runs, in milliseconds; less swayed than wall time by other load on
# the machine.
cpu_ms() {
  local runs=$1 TIMEFORMAT='%U %S' i
  for ((i = 0; i < runs; i++)); do { time eval "$2" 2>/dev/null; } 2>&1; done |
    awk '{ print ($1 + $2) * 1000 }' | sort -n |
    awk '{ t[NR] = $1 } END { printf "%.1f", t[int((NR + 1) / 2)] }'
}

# stat_calls COMMAND: how many stat calls the shell command makes (with its
# children); empty without strace.
stat_calls() {
  command -v strace >/dev/null || return 0
  local out
  out=$(mktemp)
  eval "strace -f -c -o $out -e trace=newfstatat,statx,fstat,lstat,stat ${1% >/dev/null} >/dev/null"
  awk '$NF == "total" { print $4 }' "$out"
  rm -f "$out"
}

mkdir -p bench/out
commands=(
  "find $tree -iname '*.htm*' >/dev/null"
  "$bench $tree '*.*htm*' >/dev/null"
  "$cli --list-only --mask '*.*htm*' $tree >/dev/null"
  "find $tree \\( -iname '*.*htm*' -o -iname '*.*asp*' -o -iname '*.*php*' -o -iname '*.cfm' \\) >/dev/null"
  "$cli --list-only $tree >/dev/null"
)
csv=$(mktemp)
trap 'rm -rf "$tree" "$csv"' EXIT
if command -v hyperfine >/dev/null; then
  hyperfine --warmup 2 --runs "$runs" --export-markdown bench/out/search.md --export-csv "$csv" \
    "${commands[@]}"
  # Columns: command,mean,stddev,median,... (seconds); rows in the order run.
  median_ms() { awk -F, -v row="$(($1 + 2))" 'NR == row { printf "%.1f", $4 * 1000 }' "$csv"; }
  find4=$(median_ms 3)
  cli4=$(median_ms 4)
else
  : >bench/out/search.md
  for command in "${commands[@]}"; do
    eval "$command"  # warm-up
    best=
    for ((i = 0; i < runs; i++)); do
      start=$(date +%s%N)
      eval "$command"
      took=$((($(date +%s%N) - start) / 1000000))
      [[ -z $best || $took -lt $best ]] && best=$took
    done
    echo "best of $runs: ${best} ms  $command" | tee -a bench/out/search.md
  done
  # The ratio's two commands in turn, run after run, so that a change in the
  # machine's load falls on both alike.
  read -r find4 cli4 < <(interleaved_medians "$runs" "${commands[3]}" "${commands[4]}")
fi
load=$(cut -d' ' -f1-3 /proc/loadavg)
find4cpu=$(cpu_ms "$runs" "${commands[3]}")
cli4cpu=$(cpu_ms "$runs" "${commands[4]}")

# The listings kept for the later masks: the most held at once, as the
# search counts its own storage, and the process's peak resident size.
kept_line() { "$bench" "$tree" "$1" | sed -n 's/^kept listings: //p'; }
kept4=$(kept_line '*.*htm*;*.*asp*;*.*php*;*.cfm')
kept1=$(kept_line '*.*htm*')
kept_bytes=${kept4%% bytes*}

{
  echo
  awk -v f="$find4" -v c="$cli4" -v load="$load" 'BEGIN {
    printf "Four default masks: trimwell-cli --list-only %.1f ms, find with four -iname %.1f ms (medians)\n", c, f
    printf "ratio %.2f (goal 1.3 or less); load average %s\n", c / f, load }'
  awk -v f="$find4cpu" -v c="$cli4cpu" 'BEGIN {
    printf "CPU time (user+sys, medians): trimwell-cli --list-only %.1f ms, find %.1f ms, ratio %.2f\n", c, f, c / f }'
  awk -v b="$kept_bytes" -v n="$entries" 'BEGIN {
    printf "Kept listings: %d bytes at most (%.1f KiB), %.1f bytes per entry of the tree\n", b, b / 1024, b / n }'
  if [[ -n $(command -v strace) ]]; then
    echo "Stat calls, four default masks: trimwell-cli --list-only $(stat_calls "${commands[4]}"), find $(stat_calls "${commands[3]}") ($all_cli matches among $entries entries)"
  fi
  echo "Four masks: $kept4"
  echo "One mask:   $kept1"
} | tee -a bench/out/search.md
