#!/usr/bin/env bash
# Installs what is missing, builds, and starts Trimwell. With arguments it runs
# trimwell-cli with them instead.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/setup.sh" >&2
"$here/scripts/build.sh" >/dev/null
if [[ $# -gt 0 || ! -x "$here/build/trimwell" ]]; then
  exec "$here/build/trimwell-cli" "$@"
fi
exec "$here/build/trimwell"
