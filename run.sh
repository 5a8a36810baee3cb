#!/usr/bin/env bash
# Installs what is missing, builds, and starts Trimwell. With arguments it runs
# trimwell-cli with them instead (./run.sh --help shows its options).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/setup.sh" >&2
"$here/scripts/build.sh" >/dev/null
if [[ $# -gt 0 || ! -x "$here/build/trimwell" ]]; then
  exec "$here/build/trimwell-cli" "$@"
fi
# Without a graphical session (an ssh login) the desktop program would refuse
# to start; the command-line program is what works here, so say how to reach it
# from this script. A display that is set but does not open is the program's
# own to report.
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]]; then
  echo "run.sh: the desktop program needs a graphical session (no DISPLAY or WAYLAND_DISPLAY is set); ./run.sh --help shows the command-line program" >&2
  exit 1
fi
exec "$here/build/trimwell"
