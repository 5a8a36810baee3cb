#!/usr/bin/env bash
# The man pages render without warnings, and the bash completion completes
# trimwell-cli's options (read from its --help) and paths.
#   tests/man_and_completion_test.sh TRIMWELL-CLI COMPLETION PAGE...
set -uo pipefail
cli=$1 completion=$2
shift 2
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

for page in "$@"; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man -l $page warns: $warnings"
  [[ $(MANWIDTH=80 man -l "$page" 2>/dev/null | wc -l) -gt 10 ]] || fail "man -l $page shows nearly nothing"
done

# The completion, sourced into a fresh shell, completes as the user types.
# complete_line WORDS...: the candidates for the last word, one a line.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
touch "$scratch/page one.html" "$scratch/page two.php"
complete_line() {
  bash -c 'source "$1"; shift
    complete -p trimwell-cli >/dev/null || exit 3
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _trimwell_cli; printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@"
}
bash -c 'source "$1"; complete -p trimwell-cli' _ "$completion" | grep -q -- '-F _trimwell_cli trimwell-cli$' ||
  fail "sourcing $completion registers no completion for trimwell-cli"
[[ $(complete_line "$cli" --dry) == --dry-run ]] || fail "--dry completes to: $(complete_line "$cli" --dry)"
options=$(complete_line "$cli" -)
for option in --help --version --list --list0 --null -0 --no-config; do
  grep -qx -- "$option" <<<"$options" || fail "$option is not among the completed options: $options"
done
[[ $(complete_line "$cli" --jobs "") == "" ]] || fail "--jobs offers words for its number"
mkdir "$scratch/deploy"
[[ $(complete_line "$cli" --output-dir "$scratch/") == "$scratch/deploy" ]] ||
  fail "--output-dir offers more than folders: $(complete_line "$cli" --output-dir "$scratch/")"
[[ $(complete_line "$cli" --line-e) == --line-ends= ]] ||
  fail "--line-e completes to: $(complete_line "$cli" --line-e)"
# bash breaks "--line-ends=l" into "--line-ends" "=" "l".
[[ $(complete_line "$cli" --line-ends = l) == lf ]] ||
  fail "--line-ends=l completes to: $(complete_line "$cli" --line-ends = l)"
[[ $(complete_line "$cli" --line-ends =) == $'crlf\nlf\nkeep' ]] ||
  fail "--line-ends= offers: $(complete_line "$cli" --line-ends =)"
[[ $(complete_line "$cli" --line-ends k) == keep ]] ||
  fail "--line-ends k completes to: $(complete_line "$cli" --line-ends k)"
expected=$(printf '%s\n' "$scratch/page one.html" "$scratch/page two.php")
[[ $(complete_line "$cli" --yes "$scratch/pa" | sort) == "$expected" ]] ||
  fail "a path completes to: $(complete_line "$cli" --yes "$scratch/pa")"

((failed == 0)) && echo "man pages and completion: ok"
exit "$failed"
