#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"

scripts/setup.sh
scripts/build.sh

export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure

# The Debian package, unpacked and checked as a user would meet it.
scripts/test_package.sh

# The desktop program end to end, in real windows on a virtual X screen.
scripts/test_real_window.sh
scripts/test_minimise.sh
# The desktop program on a Wayland desktop (headless sway), with and without XWayland.
scripts/test_wayland.sh

# Fuzz the compactor against its plain model for a bounded time.
if command -v clang++ >/dev/null; then
  scripts/fuzz.sh "${TRIMWELL_FUZZ_SECONDS:-30}"
fi
