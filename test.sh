#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"

scripts/setup.sh
# The layout first: it takes seconds and names the file to fix.
scripts/check_format.sh
# No include runs the wrong way between floors or the platform's rooms.
scripts/check_layers.py
# Here every compiler warning is an error (a user's own build only warns).
scripts/build.sh -DTRIMWELL_WERROR=ON

export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure

# The Debian package, unpacked and checked as a user would meet it.
scripts/test_package.sh

# The desktop program end to end, in real windows on a virtual X screen.
scripts/test_real_window.sh
scripts/test_keyboard.sh
scripts/test_minimise.sh
# What a screen reader is told of every window, over AT-SPI in a real session.
scripts/test_accessibility.sh
# The desktop program on a Wayland desktop (headless sway), with and without XWayland.
scripts/test_wayland.sh

# Fuzz the compactor against its plain model for a bounded time.
if command -v clang++ >/dev/null; then
  scripts/fuzz.sh "${TRIMWELL_FUZZ_SECONDS:-30}"
fi

# The core and CLI tests under ASan and UBSan, and the parallel batch's tests
# under TSan, each in a build folder of its own. They add several minutes of
# building, so they run in CI (CI=true) or when TRIMWELL_SANITIZE_TESTS=1.
if [[ ${CI:-} == true || ${TRIMWELL_SANITIZE_TESTS:-} == 1 ]]; then
  scripts/sanitize.sh address
  REPEAT=${TRIMWELL_TSAN_REPEAT:-2} scripts/sanitize.sh thread
fi
