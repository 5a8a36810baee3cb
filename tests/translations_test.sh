#!/usr/bin/env bash
# Every text marked for translation has its German translation, and the
# translation file is up to date with the sources: lupdate run afresh over
# them changes nothing in it.
# Usage: translations_test.sh LUPDATE TS-FILE [LUPDATE-OPTIONS...] -- SOURCES...
set -euo pipefail
lupdate=$1 ts=$2
shift 2
options=()
while [[ $1 != -- ]]; do options+=("$1"); shift; done
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$ts" "$scratch/fresh.ts"
"$lupdate" -silent "${options[@]}" "$@" -ts "$scratch/fresh.ts"
if grep -q 'type="unfinished"' "$scratch/fresh.ts"; then
  echo "Texts without a translation in $ts (run the target trimwell_forms_lupdate):"
  grep -B2 'type="unfinished"' "$scratch/fresh.ts" | grep '<source>'
  exit 1
fi
if ! diff -u "$ts" "$scratch/fresh.ts"; then
  echo "$ts is not up to date with the sources (run the target trimwell_forms_lupdate)."
  exit 1
fi
echo "$(grep -c '<translation>' "$ts") texts translated in $ts"
