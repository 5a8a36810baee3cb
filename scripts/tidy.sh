#!/usr/bin/env bash
# Runs clang-tidy with the tree's .clang-tidy over the program's sources (or
# the files given), from build/compile_commands.json; fails on any finding.
# It takes a few minutes on two cores, so test.sh does not run it.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -f build/compile_commands.json ]] || scripts/build.sh
if [[ $# -gt 0 ]]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files 'src/*.cpp')
fi
# The window layer's moc output is made by the build; the build makes it first.
run-clang-tidy -p build -j "$(nproc)" -quiet "${files[@]}"
