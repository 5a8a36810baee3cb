#!/usr/bin/env bash
# Kills trimwell-cli (kill -9) at a random moment of a real run over 360 files
# of mode 0644 in six folders, then reruns it over the same files, TRIES
# times. Counts, after each kill, the temporary files left, those of them
# without Trimwell's mark (a file's old text, swapped out), and those old
# texts that others may read (mode with group or other bits); after each
# rerun the temporaries still there, the rerun's exit status, and the files
# that are not exactly their compacted text.
#
#   scripts/kill_and_rerun.sh [TRIES] [TRIMWELL-CLI]
#     TRIES         30 by default
#     TRIMWELL-CLI  build/trimwell-cli by default (build it first)
set -euo pipefail
cd "$(dirname "$0")/.."
tries=${1:-30}
cli=${2:-build/trimwell-cli}
[[ $tries =~ ^[1-9][0-9]*$ && -x $cli ]] || { echo "usage: $0 [TRIES] [TRIMWELL-CLI]" >&2; exit 2; }

work=$(mktemp -d /tmp/trimwell-kill-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The site: 360 PHP files, each holding a "password", of 2 to 60 KB.
python3 - "$work/template" <<'PY'
import os, sys
root = sys.argv[1]
for i in range(360):
    folder = os.path.join(root, "d%d" % (i % 6))
    os.makedirs(folder, exist_ok=True)
    lines = ["<?php $password = 'secret-%d'; ?>" % i]
    for n in range(40 + (i * 37) % 1500):
        lines.append("    " * (n % 4) + "<p>%d line %d</p>" % (i, n))
        if n % 5 == 0:
            lines.append("")
    path = os.path.join(folder, "f%03d.php" % i)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    os.chmod(path, 0o644)
PY
cp -a "$work/template" "$work/expected"
"$cli" --yes --quiet "$work/expected"

fresh() {
  rm -rf "$work/site"
  cp -a "$work/template" "$work/site"
  sync -f "$work/site"
}
temporaries() { find "$work/site" -name '.trimwell-new-text-*.tmp' | wc -l; }
# The temporaries without Trimwell's mark (old texts), and those of them that
# others may read.
old_texts() {
  python3 - "$work/site" <<'PY'
import os, sys
unmarked = readable = 0
for folder, _, names in os.walk(sys.argv[1]):
    for name in names:
        if not name.startswith(".trimwell-new-text-"):
            continue
        path = os.path.join(folder, name)
        try:
            os.getxattr(path, "user.trimwell.temporary")
            continue
        except OSError:
            pass
        unmarked += 1
        readable += bool(os.lstat(path).st_mode & 0o077)
print(unmarked, readable)
PY
}

# How long a whole run takes here: the kills fall within its first 90 %.
fresh
start=${EPOCHREALTIME/[.,]/}
"$cli" --yes --quiet "$work/site"
whole=$((${EPOCHREALTIME/[.,]/} - start))
echo "a whole run: $((whole / 1000)) ms"

left_total=0 unmarked_total=0 readable_total=0 stayed_total=0 bad_total=0 failed_runs=0
for ((try = 1; try <= tries; try++)); do
  fresh
  at=$(((RANDOM * 32768 + RANDOM) % (whole * 9 / 10 + 1)))
  "$cli" --yes --quiet "$work/site" >/dev/null 2>&1 &
  pid=$!
  sleep "$(printf '%d.%06d' $((at / 1000000)) $((at % 1000000)))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  left=$(temporaries)
  read -r unmarked readable < <(old_texts)
  status=0
  "$cli" --yes --quiet "$work/site" >"$work/out" 2>"$work/err" || status=$?
  stayed=$(temporaries)
  bad=$(diff -rq --exclude='.trimwell-new-text-*' "$work/expected" "$work/site" | wc -l || true)
  printf 'try %2d: killed after %6d us: %3d temporaries left, %3d old texts (%3d readable by others); rerun exit %d, %d stayed, %d files not as expected\n' \
    "$try" "$at" "$left" "$unmarked" "$readable" "$status" "$stayed" "$bad"
  ((status == 0)) || failed_runs=$((failed_runs + 1))
  left_total=$((left_total + left)) unmarked_total=$((unmarked_total + unmarked))
  readable_total=$((readable_total + readable))
  stayed_total=$((stayed_total + stayed)) bad_total=$((bad_total + bad))
  ((stayed == 0)) || sed 's/^/    /' "$work/err" | head -3
done
echo "$tries tries: $left_total temporaries left by the kills, $unmarked_total of them old texts" \
  "($readable_total readable by others); $stayed_total after the reruns, $failed_runs reruns" \
  "exited non-zero, $bad_total files not as expected"
