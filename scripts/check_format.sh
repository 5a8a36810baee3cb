#!/usr/bin/env bash
# Checks that every C++ file of the tree is laid out as .clang-format says;
# names each file that is not. `clang-format-14 -i FILE` lays one out. The
# version is pinned (setup.sh installs it): others lay some lines out otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find src tests bench fuzz -name '*.cpp' -o -name '*.h' | sort)
fi
if ! clang-format-14 --dry-run --Werror "${files[@]}"; then
  echo "check_format: the files above are not laid out as .clang-format says" >&2
  exit 1
fi
echo "check_format: ${#files[@]} files laid out as .clang-format says"
