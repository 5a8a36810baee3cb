#!/usr/bin/env bash
# Makes the Debian package and checks it as a user would meet it, without
# installing it into this machine: unpacked into a scratch root, its
# trimwell-cli runs a small batch, its desktop entry, man pages and AppStream
# metainfo validate, and its Depends line comes from the binaries. lintian
# runs on it when present; its findings are shown, not failed on.
#   scripts/test_package.sh [BUILD-FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

failed=0
ok() { echo "ok: $*"; }
fail() { echo "FAIL: $*" >&2; failed=1; }

rm -f "$build"/trimwell_*.deb
cmake --build "$build" -j "$(nproc)" --target package >"$build/package.log" 2>&1 ||
  { cat "$build/package.log" >&2; echo "FAIL: the package target" >&2; exit 1; }
version=$(sed -n 's/^project(Trimwell VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture)
deb=$build/trimwell_${version}_${arch}.deb
[[ -f $deb ]] || { echo "FAIL: no $deb; made: $(ls "$build"/*.deb 2>/dev/null)" >&2; exit 1; }
ok "made $deb"

root=$(mktemp -d /tmp/trimwell-package-XXXXXX)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root/unpacked"
u=$root/unpacked

for file in usr/bin/trimwell usr/bin/trimwell-cli \
  usr/share/applications/trimwell.desktop \
  usr/share/icons/hicolor/32x32/apps/trimwell.png usr/share/icons/hicolor/64x64/apps/trimwell.png \
  usr/share/metainfo/com.norvane.trimwell.metainfo.xml \
  usr/share/doc/trimwell/versions.txt usr/share/doc/trimwell/license.txt \
  usr/share/doc/trimwell/copyright \
  usr/share/man/man1/trimwell-cli.1.gz usr/share/man/man1/trimwell.1.gz \
  usr/share/bash-completion/completions/trimwell-cli; do
  [[ -f $u/$file ]] || fail "the package has no /$file"
done
cmp -s "$u/usr/share/doc/trimwell/copyright" license.txt || fail "copyright is not the licence"
ok "the package holds the programs, desktop entry, icons, metainfo, documents, man pages and completion"

# The unpacked programs run from their own folder, on the system's libraries.
cli=$u/usr/bin/trimwell-cli
[[ $("$cli" --version) == "trimwell-cli $version" ]] || fail "--version says: $("$cli" --version)"
mkdir "$root/site"
printf '<html>\n    <body>\n\n      <p>Hi</p>\n    </body>\n</html>\n' >"$root/site/index.html"
printf '<?php\n        echo 1;\n?>\n' >"$root/site/a.php"
printf 'p {\n  margin: 0;\n}\n' >"$root/site/style.css"
"$cli" --yes --quiet "$root/site" || fail "the batch ended with status $?"
# Compacted lines end in CR LF.
[[ $(cat "$root/site/index.html") == $'<html>\r\n<body>\r\n<p>Hi</p>\r\n</body>\r\n</html>\r' ]] ||
  fail "index.html reads: $(cat -A "$root/site/index.html")"
[[ $(cat "$root/site/a.php") == $'<?php\r\necho 1;\r\n?>\r' ]] || fail "a.php reads: $(cat -A "$root/site/a.php")"
[[ $(cat "$root/site/style.css") == $'p {\n  margin: 0;\n}' ]] || fail "style.css, not matched, was changed"
ok "the unpacked trimwell-cli $version compacts a small site"

desktop-file-validate "$u/usr/share/applications/trimwell.desktop" || fail "desktop-file-validate"
ok "desktop-file-validate"

for page in "$u"/usr/share/man/man1/*.1.gz; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man -l $page warns: $warnings"
done
ok "man -l shows both pages without warnings"
for option in $("$cli" --help | awk '/^ +-/ { sub(/^ +/, ""); split($0, h, "  "); print h[1] }' |
  grep -oE -- '--[a-z][a-z-]*'); do
  MANWIDTH=200 man -l "$u/usr/share/man/man1/trimwell-cli.1.gz" 2>/dev/null | grep -q -- "$option" ||
    fail "trimwell-cli(1) does not mention $option"
done
ok "trimwell-cli(1) mentions every option of --help"

if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$u/usr/share/metainfo/com.norvane.trimwell.metainfo.xml" ||
    fail "appstreamcli validate"
  ok "appstreamcli validate"
else
  echo "skipped: appstreamcli is not installed"
fi

depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libc6* && $depends == *libqt6widgets6* ]] ||
  fail "Depends is not computed from the binaries: '$depends'"
ok "Depends: $depends"

if command -v lintian >/dev/null; then
  echo "lintian:"
  lintian --info "$deb" || true
else
  echo "skipped: lintian is not installed"
fi

((failed == 0)) && echo "package: all checks passed"
exit "$failed"
