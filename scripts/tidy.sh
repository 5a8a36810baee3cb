#!/usr/bin/env bash
# Runs clang-tidy with the tree's .clang-tidy over the toolkit-free sources
# (platform, core, trimwell-cli) or the files given, from
# build/compile_commands.json; fails on any finding. It takes minutes on two
# cores (each file parses the whole standard library), so test.sh does not run
# it. The window floors come with --all: Qt's headers make each of their files
# several times slower (about 8 s of CPU a file).
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -f build/compile_commands.json ]] || scripts/build.sh
floors=('src/platform/*.cpp' 'src/core/*.cpp' 'src/cli/*.cpp')
if [[ ${1:-} == --all ]]; then
  floors+=('src/vcl/*.cpp' 'src/controls/*.cpp' 'src/forms/*.cpp' 'src/app/*.cpp')
  shift
fi
if [[ $# -gt 0 ]]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files "${floors[@]}")
fi
run-clang-tidy -p build -j "$(nproc)" -quiet "${files[@]}"
