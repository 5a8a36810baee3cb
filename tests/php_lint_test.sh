#!/usr/bin/env bash
# Every PHP file of the test corpora that PHP parses before a compaction with
# --keep-pre still parses after it (php -l): the fixtures in tests/php, the
# fuzz seeds, the benchmark corpus of scripts/make_corpus.py, and the PHP
# files installed on this machine. Skipped (exit 77) without php.
#   tests/php_lint_test.sh TRIMWELL-CLI SOURCE-DIR
set -uo pipefail
cli=$1 source=$2

if ! command -v php >/dev/null; then
  echo "SKIPPED: php is missing (scripts/setup.sh installs php-cli)"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/files"

# Copies each file under a name of its own; its origin is kept beside it.
count=0
take() {
  while IFS= read -r -d '' file; do
    count=$((count + 1))
    cp "$file" "$scratch/files/$count.php" && printf '%s\n' "$file" >"$scratch/files/$count.from"
  done
}
take < <(find "$source/tests/php" "$source/fuzz/seeds" -type f -name '*.php' -print0)
if command -v python3 >/dev/null; then
  python3 "$source/scripts/make_corpus.py" "$scratch/corpus" >/dev/null
  take < <(find "$scratch/corpus" -type f -name '*.php' -print0)
else
  echo "note: python3 is missing; the corpus of scripts/make_corpus.py is left out"
fi
take < <(find /usr /opt /srv /var/www -type f -name '*.php' -size -4M -print0 2>/dev/null)

# The files of $scratch/files that php -l parses without a syntax error, one
# a line (two at a time: the files are many).
parsing() {
  find "$scratch/files" -name '*.php' -print0 |
    xargs -0 -n 1 -P 2 sh -c 'if php -n -l "$1" >/dev/null 2>&1; then echo "$1"; fi' _ | sort
}

parsing >"$scratch/before"
"$cli" --yes --quiet --keep-pre "$scratch/files" || { echo "FAIL: trimwell-cli exited with $?"; exit 1; }

parsing >"$scratch/after"
before=$(wc -l <"$scratch/before")
broken=0
while IFS= read -r file; do
  broken=$((broken + 1))
  echo "FAIL: $(cat "${file%.php}.from") no longer parses after --keep-pre:"
  php -n -l "$file" 2>&1 | head -3
done < <(comm -23 "$scratch/before" "$scratch/after")
echo "php -l: $count PHP files, $before parsed before, $((before - broken)) still parse after --keep-pre"
((broken == 0))
