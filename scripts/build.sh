#!/usr/bin/env bash
# Configures and builds into build/. Arguments are CMake cache settings for the
# configure step (test.sh gives -DTRIMWELL_WERROR=ON); without them an existing
# build/ keeps its own.
set -euo pipefail
cd "$(dirname "$0")/.."
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [[ ! -f build/CMakeCache.txt || $# -gt 0 ]]; then
  cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
fi
cmake --build build -j "$(nproc)"
