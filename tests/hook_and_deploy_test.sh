#!/usr/bin/env bash
# The man page's pre-commit hook and deploy examples, taken from the page's
# source as written and run for real: the hook in a git repository, on the
# staged text; each deploy twice, with changes to the site between.
#   tests/hook_and_deploy_test.sh TRIMWELL-CLI PACKAGING/trimwell-cli.h2m
set -uo pipefail
cli=$1 page=$2
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
for tool in git rsync; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/setup.sh)" >&2; exit 1; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# trimwell-cli as the examples call it, from PATH.
mkdir "$scratch/bin"
ln -s "$(realpath "$cli")" "$scratch/bin/trimwell-cli"
export PATH=$scratch/bin:$PATH

# The examples of the page: each no-fill block (.nf to .fi), roff escapes
# undone, blocks apart by a NUL.
examples() {
  sed -n '/^\.nf$/,/^\.fi$/{/^\.nf$/d;s/^\.fi$/\x00/;p}' "$page" |
    sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\e/\\/g'
}
example() { # the first block that matches both patterns
  examples | awk -v RS='\0' -v a="$1" -v b="$2" '$0 ~ a && $0 ~ b { sub(/^\n/, ""); printf "%s", $0; exit }'
}
hook=$(example '^\n?#!/bin/sh' 'git')
one_step=$(example 'rsync ' '--output-dir')
in_place=$(example 'rsync ' '--yes')
[[ -n $hook && -n $one_step && -n $in_place ]] || { echo "FAIL: examples not found in $page" >&2; exit 1; }

# Runs a command line as a user would, showing it and what it printed.
show() {
  echo "\$ $*"
  "$@" 2>&1
}

# --- The pre-commit hook, in a real repository.
repo=$scratch/repo
git init -q "$repo"
cd "$repo" || exit 1
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1
git config user.name Tester
git config user.email tester@example.org
printf '%s\n' "$hook" >.git/hooks/pre-commit
chmod +x .git/hooks/pre-commit
echo "--- the hook as installed:"
cat .git/hooks/pre-commit

printf '<p>compact</p>\n' >index.html
git add index.html
show git commit -q -m first || fail "a compact page was refused"

# Staged loose, then compacted on disk without staging it again: the staged
# text is what would be committed, so the hook refuses.
printf '      <p>loose</p>\n\n      <p>text</p>\n' >page.html
git add page.html
show trimwell-cli --yes --quiet page.html
out=$(show git commit -q -m loose) && fail "the hook let the staged loose page through"
echo "$out"
grep -qx 'page.html: would be 11 bytes shorter' <<<"$out" ||
  fail "the refused file is not named with what it would save: $out"
git add page.html
show git commit -q -m compacted || fail "the page, compacted and staged, was refused"

# Staged compact, loose on disk (not staged): the hook passes.
printf '<p>b</p>\n' >b.php
git add b.php
printf '      <p>b</p>\n' >b.php
show git commit -q -m 'b.php' || fail "a compact staged text was refused for the file on disk"

# Names with a blank and an upper-case extension; the project's options file
# is followed (LF line ends make this page shorter, CR LF would not).
printf -- '--line-ends=lf\n' >.trimwell
printf '<p>\n  <b>\n' >'My Page.HTML'
git add .trimwell 'My Page.HTML'
out=$(show git commit -q -m upper) && fail "the hook let My Page.HTML through"
echo "$out"
grep -qx 'My Page.HTML: would be 2 bytes shorter' <<<"$out" || fail "My Page.HTML is not named: $out"
git rm -q --cached 'My Page.HTML'
show git commit -q -m options || fail "the options file alone was refused"

# A web file deleted is nothing to check.
git rm -q index.html
show git commit -q -m removed || fail "removing a page was refused"
cd "$scratch" || exit 1

# --- The deploy examples, each run twice with changes between.
make_site() {
  rm -rf site build
  mkdir -p site/css site/img site/.git
  printf '    <p>home</p>\n\n' >site/index.html
  printf '  body { margin: 0 }\n' >site/css/style.css
  printf 'PNG\0\x01\x02' >site/img/logo.png
  printf '[core]\n' >site/.git/config
  printf '  <p>git</p>\n' >site/.git/notes.html
  printf 'old\n' >site/gone.txt
}
deploy() {
  echo "--- deploy:"
  printf '%s\n' "$1"
  bash -c "$1" 2>&1 || fail "the deploy example failed: $1"
}
check_deploy() { # what: the step checked
  local d=build/deploy
  [[ -e $d/.git ]] && fail "$1: .git was copied"
  [[ $(cat "$d/index.html") == "$2" ]] || fail "$1: index.html is $(od -c "$d/index.html")"
  cmp -s site/css/style.css "$d/css/style.css" || fail "$1: style.css is not the site's"
  cmp -s site/img/logo.png "$d/img/logo.png" || fail "$1: logo.png is not the site's"
  if [[ -e site/gone.txt ]]; then [[ -e $d/gone.txt ]] || fail "$1: gone.txt missing"; else
    [[ ! -e $d/gone.txt ]] || fail "$1: gone.txt, removed from the site, stays"; fi
  [[ $(cat site/index.html) == "$3" ]] || fail "$1: the source index.html changed"
}
for example in "$one_step" "$in_place"; do
  make_site
  deploy "$example"
  check_deploy first $'<p>home</p>\r' '    <p>home</p>'
  # A day's work: a page and a style sheet change, a file is removed, one
  # is added.
  printf '    <p>news</p>\n\n' >site/index.html
  printf '  body { margin: 0 auto }\n' >site/css/style.css
  rm site/gone.txt
  printf '  <b>new</b>\n' >site/new.htm
  deploy "$example"
  check_deploy second $'<p>news</p>\r' '    <p>news</p>'
  [[ $(cat build/deploy/new.htm) == $'<b>new</b>\r' ]] || fail "new.htm is not deployed compacted"
done

((failed == 0)) && echo "hook and deploy examples: ok"
exit "$failed"
