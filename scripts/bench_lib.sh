# Sourced by the benchmark scripts, run from the repository's root.

# Builds the given targets in a Release build of their own (build-release/,
# without the tests), whose folder is then in $build.
release_build() {
  build=build-release
  local generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  [[ -f $build/CMakeCache.txt ]] ||
    cmake -S . -B $build "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DTRIMWELL_TESTS=OFF >/dev/null
  cmake -S . -B $build >/dev/null  # picks up new cmake fragments
  cmake --build $build --target "$@"
}

# command_ms STAT RUNS COMMAND: runs the shell command RUNS times after a
# warm-up and prints its median or min (STAT) wall time in milliseconds, one
# decimal. Uses hyperfine when present, else the shell's clock (no process
# started for the timing).
command_ms() {
  local stat=$1 runs=$2 command=$3 csv
  if command -v hyperfine >/dev/null; then
    csv=$(mktemp)
    hyperfine --warmup 2 --runs "$runs" --export-csv "$csv" "$command" >&2
    # Columns: command,mean,stddev,median,user,system,min,max (seconds).
    awk -F, -v col="$([[ $stat == min ]] && echo 7 || echo 4)" \
      'NR == 2 { printf "%.1f", $col * 1000 }' "$csv"
    rm -f "$csv"
    return
  fi
  eval "$command"  # warm-up
  local times=() start i
  for ((i = 0; i < runs; i++)); do
    start=${EPOCHREALTIME/[.,]/}  # microseconds
    eval "$command"
    times+=($((${EPOCHREALTIME/[.,]/} - start)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v stat="$stat" '{ t[NR] = $1 }
    END { printf "%.1f", (stat == "min" ? t[1] : t[int((NR + 1) / 2)]) / 1000 }'
}

# The corpus of web files (scripts/make_corpus.py), in bench/out/corpus, whose
# folder is then in $corpus. It is made once, again only when its generator
# changes.
bench_corpus() {
  out=bench/out
  corpus=$out/corpus
  local stamp
  stamp=$(sha256sum scripts/make_corpus.py | cut -d' ' -f1)
  if [[ "$(cat "$out/corpus.stamp" 2>/dev/null)" != "$stamp" ]]; then
    rm -rf "$corpus"
    mkdir -p "$out"
    python3 scripts/make_corpus.py "$corpus"
    echo "$stamp" >"$out/corpus.stamp"
  fi
}

# A scratch folder made from the mktemp TEMPLATE, in $work, removed when the
# script ends, as are the processes whose ids the script adds to $pids.
scratch_folder() {
  work=$(mktemp -d "$1")
  pids=()
  trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$work"' EXIT
}
