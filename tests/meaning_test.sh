#!/usr/bin/env bash
# Compaction with --keep-pre keeps what programs mean, as their own
# interpreters read them, under each --line-ends choice:
#  - every PHP file of the test corpora and of this machine that PHP parses
#    before still parses after, with the same tokens once whitespace tokens,
#    comments and whitespace-only differences of inline HTML are set aside
#    (the line PHP prints after a closing tag compared byte for byte);
#  - the <script> elements of the HTML files and every *.js file give the
#    same syntax tree under acorn, positions aside.
# Any difference fails, naming the file and the token. The last lines give
# the figures: files checked, and those that differ by cause.
#   tests/meaning_test.sh TRIMWELL-CLI SOURCE-DIR WORK-DIR [--figures]
# WORK-DIR keeps acorn (fetched once with npm). With --figures the
# differences are counted but do not fail (to measure another build).
# Skipped (exit 77) without php or node.
set -uo pipefail
cli=$1 source=$2 work=$(realpath -m "$3") figuresOnly=${4:-}
here=$(cd "$(dirname "$0")" && pwd)

for tool in php node; do
  if ! command -v $tool >/dev/null; then
    echo "SKIPPED: $tool is missing (scripts/setup.sh installs it)"
    exit 77
  fi
done
# acorn, from the npm registry, into the build (once).
acorn=$work/acorn
if [[ ! -f $acorn/node_modules/acorn/package.json ]]; then
  mkdir -p "$acorn" && (cd "$acorn" && npm install --no-audit --no-fund --silent acorn@8 >/dev/null 2>&1) ||
    { echo "SKIPPED: npm could not fetch acorn"; exit 77; }
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/files"

# Copies each file found under a number of its own, its extension kept, and
# lists it in "index": name, kind and origin (one Python process: a copy
# per file from the shell takes minutes).
python3 "$source/scripts/make_corpus.py" "$scratch/corpus" >/dev/null
roots=(/usr /opt /srv /var/www)
{
  find "$source/tests/php" "$source/fuzz/seeds" "$scratch/corpus" -type f -name '*.php' -printf 'php\t%p\0'
  find "${roots[@]}" -type f -name '*.php' -size -4M -printf 'php\t%p\0' 2>/dev/null
  find "$source/fuzz/seeds" "$scratch/corpus" -type f -iname '*.htm*' -printf 'html\t%p\0'
  find /usr/share/doc -type f -iname '*.htm*' -size -4M -printf 'html\t%p\0' 2>/dev/null
  find "$scratch/corpus" -type f -name '*.js' -printf 'js\t%p\0'
  find "${roots[@]}" -type f -name '*.js' -size -2M -printf 'js\t%p\0' 2>/dev/null
} | python3 -c '
import shutil, sys
files, index = sys.argv[1], open(sys.argv[2], "w", encoding="utf-8", errors="surrogateescape")
for n, entry in enumerate(sys.stdin.buffer.read().split(b"\0")[:-1], 1):
    kind, path = entry.decode("utf-8", "surrogateescape").split("\t", 1)
    name = "%d.%s" % (n, path.rsplit(".", 1)[-1].replace("/", "_"))
    try:
        shutil.copyfile(path, files + "/" + name)
    except OSError:
        continue
    index.write("%s\t%s\t%s\n" % (name, kind, path.replace("\t", " ").replace("\n", " ")))
' "$scratch/files" "$scratch/index"
rm -rf "$scratch/corpus"
count=$(wc -l <"$scratch/index")

started=$SECONDS
failed=0
for ends in crlf lf keep; do
  cp -r "$scratch/files" "$scratch/$ends"
  t0=$SECONDS
  "$cli" --yes --quiet --keep-pre --line-ends=$ends --mask '*.php;*.htm*;*.js' "$scratch/$ends" ||
    { echo "FAIL: trimwell-cli --line-ends=$ends exited with $?"; failed=1; }
  awk -F'\t' -v s="$scratch" -v e="$ends" '{
      pair = s "/files/" $1 "\t" s "/" e "/" $1 "\t" $3
      if ($2 == "php") print pair > (s "/php.pairs"); else print pair "\t" $2 > (s "/js.pairs")
    }' "$scratch/index"
  # PHP and node side by side.
  php -d memory_limit=1G "$here/meaning/php_tokens.php" "$scratch/php.pairs" | sed 's/^/PHP\t/' >"$scratch/php.$ends" &
  node "$here/meaning/js_trees.js" "$acorn" "$scratch/js.pairs" | sed 's/^/JS\t/' >"$scratch/js.$ends"
  wait
  cat "$scratch/php.$ends" "$scratch/js.$ends" >"$scratch/result.$ends"
  rm -rf "$scratch/$ends"
  echo "--line-ends=$ends: $((SECONDS - t0)) s"

  while IFS=$'\t' read -r tool cause shown what; do
    echo "FAIL: --line-ends=$ends: $shown: $cause: $what"
  done < <(grep -P '^\w+\tDIFF\t' "$scratch/result.$ends" | cut -f1,3- | head -100)
  for tool in PHP JS; do
    read -r checked skipped < <(awk -F'\t' -v t=$tool '$1 == t && $2 == "FILES" {print $3, $4}' "$scratch/result.$ends")
    causes=$(awk -F'\t' -v t=$tool '$1 == t && $2 == "DIFF" {n[$3]++} END {for (c in n) {printf "%s%s %d", sep, c, n[c]; sep = ", "}}' "$scratch/result.$ends")
    changed=$(awk -F'\t' -v t=$tool '$1 == t && $2 == "DIFF"' "$scratch/result.$ends" | wc -l)
    echo "figures: --line-ends=$ends $tool: ${checked:-0} files checked (${skipped:-0} not parsing before), $changed changed${causes:+ ($causes)}"
    ((changed == 0)) || failed=1
  done
done
echo "meaning: $count files, three line-end choices, $((SECONDS - started)) s"
[[ $figuresOnly == --figures ]] && exit 0
((failed == 0))
