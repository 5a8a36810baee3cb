#!/usr/bin/env bash
# Builds the compactor fuzz target with clang++ and runs it for SECONDS (at
# most 60, default 30). Exits non-zero when the fuzzer finds a fault; the
# failing input is then left in build/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: $0 [SECONDS]" >&2; exit 2; }
((seconds > 60)) && seconds=60
((seconds < 1)) && seconds=1

out=build/fuzz
binary=$out/compactor_fuzz
sources=(fuzz/compactor_fuzz.cpp src/core/compactor.cpp src/core/line_ends.cpp src/core/text_lines.cpp)
mkdir -p "$out/corpus"

# Rebuild only when a source or header is newer than the binary.
stale=1
if [[ -x $binary ]]; then
  stale=0
  for f in "${sources[@]}" src/core/*.h scripts/fuzz.sh; do
    [[ $f -nt $binary ]] && stale=1 && break
  done
fi
if ((stale)); then
  echo "fuzz: building $binary"
  clang++ -std=c++20 -O1 -g -Wall -Wextra -Isrc \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    "${sources[@]}" -o "$binary.tmp"
  mv "$binary.tmp" "$binary"
fi

echo "fuzz: running for ${seconds}s"
# New inputs go to the working corpus in build/; the seeds stay read-only.
if ! "$binary" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$out/" "$out/corpus" fuzz/seeds >"$out/log.txt" 2>&1; then
  tail -n 40 "$out/log.txt" >&2
  echo "fuzz: FAILED, see $out/log.txt and the crash-* file in $out/" >&2
  exit 1
fi
grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$out/log.txt" | tail -n 2 || true
echo "fuzz: no fault found"
