#!/usr/bin/env bash
# End-to-end benchmark: trimwell-cli (Release build) compacting a fixed corpus
# of about 1,500 files / 70 MB, against copying the corpus (cp -r + sync) and
# against a perl one-liner doing the same transformation in place. trimwell-cli
# runs with its default jobs (group commit) and, for reference, with --jobs 1
# (one file after another, each flushed on its own).
#
# usage: scripts/bench_e2e.sh [RUNS]   (default 5; medians are reported)
#
# Every run works on a fresh copy of the corpus; each timed command ends with
# a sync so that all of them have their data on disk. The first run also
# checks that trimwell-cli (both ways) and perl leave byte-identical trees.
# trimwell-cli runs with --no-config: the copies lie in the source tree, whose
# .editorconfig would choose LF line ends where perl writes CR LF.
# The goals: trimwell-cli within 1.5 x the time of cp -r + sync, and at least
# 8 x as fast as perl. The machine's load average is printed beside the
# figures, as other work on the machine slows every command down.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-5}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [RUNS]" >&2; exit 2; }

out=bench/out
corpus=$out/corpus
work=$out/work
cli=$root/build-release/trimwell-cli

# /usr/bin/time gives the peak memory.
if [[ ! -x /usr/bin/time ]]; then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends time
fi

# A Release build of its own, so the development build in build/ is left as it is.
source scripts/bench_lib.sh
release_build trimwell-cli >/dev/null

bench_corpus

# The web sources, relative to the corpus folder.
mapfile -t files < <(cd "$corpus" && find . -type f \( -iname '*.htm*' -o -iname '*.asp*' \
  -o -iname '*.php*' -o -iname '*.cfm' \) | sort)
web_bytes=$(cd "$corpus" && cat -- "${files[@]}" | wc -c)
largest=$(cd "$corpus" && stat -c %s -- "${files[@]}" | sort -n | tail -n 1)
all_files=$(find "$corpus" -type f | wc -l)
all_bytes=$(du -sb "$corpus" | cut -f1)

# Same transformation: split at CR LF, CR or LF, trim bytes 0-32 at each line's
# start, drop empty lines, end each line with CR LF; keep the file when that is
# not shorter or when it holds a NUL byte.
perl_compact='if (/\0/) { print; next }
  my $o = join "", map { "$_\r\n" } grep { length } map { s/^[\x00-\x20]+//r } split /\r\n|\r|\n/;
  print length($o) < length($_) ? $o : $_'

fresh_copy() {
  rm -rf "$1"
  cp -r "$corpus" "$1"
  sync
}

now() { echo "$EPOCHREALTIME"; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

declare -a t_cli t_one t_cp t_perl cpu_cli
peak_kb=0
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((run = 1; run <= runs; ++run)); do
  rm -rf "$work.copy"
  sync
  t0=$(now)
  cp -r "$corpus" "$work.copy"
  sync
  t_cp+=("$(elapsed "$t0" "$(now)")")

  fresh_copy "$work.cli"
  t0=$(now)
  (cd "$work.cli" && /usr/bin/time -v -o "$root/$out/time.txt" "$cli" --no-config --yes --quiet -- "${files[@]}")
  sync
  t_cli+=("$(elapsed "$t0" "$(now)")")
  kb=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$out/time.txt")
  cpu_cli+=("$(awk -F: '/User time|System time/ { s += $2 } END { printf "%.3f", s }' "$out/time.txt")")
  ((kb > peak_kb)) && peak_kb=$kb

  fresh_copy "$work.one"
  t0=$(now)
  (cd "$work.one" && "$cli" --no-config --yes --quiet --jobs 1 -- "${files[@]}")
  sync
  t_one+=("$(elapsed "$t0" "$(now)")")

  fresh_copy "$work.perl"
  t0=$(now)
  (cd "$work.perl" && perl -0777 -i -ne "$perl_compact" -- "${files[@]}")
  sync
  t_perl+=("$(elapsed "$t0" "$(now)")")

  if ((run == 1)); then
    for tree in "$work.cli" "$work.one"; do
      if ! diff -rq "$tree" "$work.perl" >"$out/diff.txt"; then
        echo "trimwell-cli ($tree) and perl disagree:" >&2
        head -n 20 "$out/diff.txt" >&2
        exit 1
      fi
    done
  fi
  echo "run $run/$runs: trimwell-cli ${t_cli[-1]}s (CPU ${cpu_cli[-1]}s)  --jobs 1 ${t_one[-1]}s" \
    " cp+sync ${t_cp[-1]}s  perl ${t_perl[-1]}s  (load $(cut -d' ' -f1 /proc/loadavg))"
done
rm -rf "$work.copy" "$work.cli" "$work.one" "$work.perl"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
m_cli=$(median "${t_cli[@]}")
m_one=$(median "${t_one[@]}")
m_cp=$(median "${t_cp[@]}")
m_perl=$(median "${t_perl[@]}")
m_cpu=$(median "${cpu_cli[@]}")

awk -v files="$all_files" -v bytes="$all_bytes" -v web="${#files[@]}" -v webBytes="$web_bytes" \
  -v runs="$runs" -v cli="$m_cli" -v one="$m_one" -v cpu="$m_cpu" -v cp="$m_cp" -v perl="$m_perl" -v largest="$largest" \
  -v peak="$peak_kb" -v loadBefore="$load_before" -v loadAfter="$load_after" 'BEGIN {
  printf "\ncorpus: %d files, %.1f MB; compacted: %d web sources, %.1f MB; %d runs\n\n",
         files, bytes / 1e6, web, webBytes / 1e6, runs
  printf "%-16s %10s %12s\n", "", "median s", "MB/s (web)"
  printf "%-16s %10.3f %12.0f\n", "trimwell-cli", cli, webBytes / 1e6 / cli
  printf "%-16s %10.3f %12.0f   (CPU, user + system)\n", "  of which CPU", cpu, webBytes / 1e6 / cpu
  printf "%-16s %10.3f %12.0f   (one file after another)\n", "  --jobs 1", one, webBytes / 1e6 / one
  printf "%-16s %10.3f %12s\n", "cp -r + sync", cp, "-"
  printf "%-16s %10.3f %12.0f\n", "perl -i", perl, webBytes / 1e6 / perl
  printf "\n%-40s %6.2f   goal <= 1.5  %s\n", "trimwell-cli time / (cp -r + sync):", cli / cp,
         (cli / cp <= 1.5) ? "met" : "NOT met"
  printf "%-40s %6.2f   goal >= 8    %s\n", "speed-up of trimwell-cli over perl:", perl / cli,
         (perl / cli >= 8) ? "met" : "NOT met"
  printf "%-40s %6.2f   (reference)\n", "--jobs 1 time / (cp -r + sync):", one / cp
  printf "%-40s %6.2f   (reference)\n", "speed-up of --jobs 1 over perl:", perl / one
  printf "load average (1, 5, 15 min): %s before, %s after\n", loadBefore, loadAfter
  printf "largest file: %.2f MB   peak RSS of trimwell-cli: %.2f MB (%.2f x the largest file)\n",
         largest / 1e6, peak * 1024 / 1e6, peak * 1024 / largest
}'
