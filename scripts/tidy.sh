#!/usr/bin/env bash
# Runs clang-tidy with the tree's .clang-tidy over the toolkit-free sources
# (platform, core, trimwell-cli) or the files given, from
# build/compile_commands.json; fails on any finding. It takes minutes on two
# cores (each file parses the whole standard library), so test.sh does not run
# it. The window floors are left to the files given: Qt's headers make each of
# them several times slower.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -f build/compile_commands.json ]] || scripts/build.sh
if [[ $# -gt 0 ]]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files 'src/platform/*.cpp' 'src/core/*.cpp' 'src/cli/*.cpp')
fi
run-clang-tidy -p build -j "$(nproc)" -quiet "${files[@]}"
