#!/usr/bin/env bash
# Installs, with apt-get, whatever of the build and test dependencies is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  # lupdate and lrelease for the program's translations, and Qt's own
  # translations (message box buttons, file dialogs) that the program loads.
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  libjpeg-dev
  clang libclang-rt-dev
  # The layout check and the static checks (scripts/check_format.sh, .clang-tidy).
  # clang-format by its version: another version lays some lines out otherwise.
  clang-format-14 clang-tidy
  xvfb xauth xdotool openbox x11-utils fontconfig imagemagick
  # A headless Wayland desktop (sway, with XWayland) and Qt's Wayland platform;
  # python3 drives sway's virtual pointer.
  sway xwayland qt6-wayland python3
  perl xdg-utils
  # A session bus and the accessibility bus and registry, read from Debian's
  # python with its AT-SPI bindings (scripts/test_accessibility.sh).
  dbus at-spi2-core python3-pyatspi
  # php -l checks that PHP still parses after a compaction with --keep-pre,
  # and PHP's tokenizer that it still means the same; three real PHP trees
  # to check (under /usr/share); node runs acorn on the scripts (nodejs brings
  # npm, which fetches acorn into the build).
  php-cli wordpress phpmyadmin mediawiki nodejs
  acl attr util-linux e2fsprogs mount
  # GNU patch applies trimwell-cli --diff's output in the tests; git and rsync
  # run the man page's pre-commit hook and deploy examples.
  patch git rsync
  # stress keeps the cores busy while the suite runs, as a build beside it
  # would: the waits in the tests must hold on a loaded machine.
  stress
  # Making and checking the Debian packages (lintian takes about a minute;
  # devscripts brings hardening-check).
  dpkg-dev file help2man man-db desktop-file-utils appstream lintian devscripts
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
