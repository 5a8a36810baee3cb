#!/usr/bin/env bash
# Makes the two Debian packages, trimwell-cli and trimwell, and checks them as
# a user would meet them, without installing them into this machine: unpacked
# into a scratch folder, trimwell-cli runs a small batch, the desktop entry
# (which takes files of the web types, with the icon at every size),
# man pages and AppStream metainfo validate, the Depends lines come from the
# binaries (trimwell-cli's without desktop libraries), both programs pass
# hardening-check (but for a note the system cannot give; see below) and
# lintian --pedantic prints no error or warning. An
# upgrade from 2.01, whose one package trimwell held both programs, runs in a
# scratch dpkg root: the old package, then the new pair, then their removal.
#   scripts/test_package.sh [BUILD-FOLDER [OLD-PACKAGE]]
# Without OLD-PACKAGE the upgrade starts from a stand-in for 2.01 made of the
# new packages' files, as that package laid them out.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
old_deb=${2:-}

failed=0
ok() { echo "ok: $*"; }
fail() { echo "FAIL: $*" >&2; failed=1; }

rm -f "$build"/trimwell_*.deb "$build"/trimwell-cli_*.deb
cmake --build "$build" -j "$(nproc)" --target package >"$build/package.log" 2>&1 ||
  { cat "$build/package.log" >&2; echo "FAIL: the package target" >&2; exit 1; }
upstream=$(sed -n 's/^project(Trimwell VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
revision=$(sed -n 's/^set(TRIMWELL_DEBIAN_REVISION \([0-9]*\))$/\1/p' cmake/package.cmake)
version=$upstream-$revision
arch=$(dpkg --print-architecture)
cli_deb=$build/trimwell-cli_${version}_${arch}.deb
gui_deb=$build/trimwell_${version}_${arch}.deb
for deb in "$cli_deb" "$gui_deb"; do
  [[ -f $deb ]] || { echo "FAIL: no $deb; made: $(ls "$build"/*.deb 2>/dev/null)" >&2; exit 1; }
  [[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "$deb has version $(dpkg-deb -f "$deb" Version)"
done
ok "made $cli_deb and $gui_deb"

root=$(mktemp -d /tmp/trimwell-package-XXXXXX)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$cli_deb" "$root/cli"
dpkg-deb -x "$gui_deb" "$root/gui"

# has_files TREE FILE...: each file is in the unpacked package.
has_files() {
  local tree=$1 file
  shift
  for file; do [[ -f $root/$tree/$file ]] || fail "the package $tree has no /$file"; done
}
has_files cli usr/bin/trimwell-cli usr/share/man/man1/trimwell-cli.1.gz \
  usr/share/bash-completion/completions/trimwell-cli \
  usr/share/doc/trimwell-cli/copyright usr/share/doc/trimwell-cli/changelog.Debian.gz
icon_sizes=(16 24 32 48 64 128 256)
has_files gui usr/bin/trimwell usr/share/applications/trimwell.desktop \
  $(for size in "${icon_sizes[@]}"; do echo "usr/share/icons/hicolor/${size}x$size/apps/trimwell.png"; done) \
  usr/share/metainfo/com.norvane.trimwell.metainfo.xml usr/share/man/man1/trimwell.1.gz \
  usr/share/doc/trimwell/versions.txt usr/share/doc/trimwell/license.txt \
  usr/share/doc/trimwell/copyright usr/share/doc/trimwell/changelog.Debian.gz
# No file is in both packages, or dpkg refuses the second.
shared=$(comm -12 <(cd "$root/cli" && find . -type f | sort) <(cd "$root/gui" && find . -type f | sort))
[[ -z $shared ]] || fail "both packages hold: $shared"
for tree in cli gui; do
  package=$([[ $tree == cli ]] && echo trimwell-cli || echo trimwell)
  cmp -s "$root/$tree/usr/share/doc/$package/copyright" packaging/copyright ||
    fail "$package's copyright is not packaging/copyright"
done
ok "trimwell-cli holds the command-line program, its man page and completion; trimwell the rest"

# The unpacked programs run from their own folder, on the system's libraries.
cli=$root/cli/usr/bin/trimwell-cli
[[ $("$cli" --version) == "trimwell-cli $upstream" ]] || fail "--version says: $("$cli" --version)"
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
ok "the unpacked trimwell-cli $upstream compacts a small site"

entry=$root/gui/usr/share/applications/trimwell.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate"
ok "desktop-file-validate"
# A file manager offers "Open with Trimwell" for the types the entry names
# and hands the chosen files over as arguments: each of the web extensions
# has a type in the entry, as this system's MIME database gives it.
grep -qx 'Exec=trimwell %F' "$entry" || fail "the desktop entry's Exec: $(grep '^Exec=' "$entry")"
entry_types=";$(sed -n 's/^MimeType=//p' "$entry")"
for extension in html htm xhtml php asp; do
  types=$(awk -F: -v glob="*.$extension" '$3 == glob { print $2 }' /usr/share/mime/globs2)
  [[ -n $types ]] || fail "this system's MIME database has no type for *.$extension"
  named=no
  for type in $types; do [[ $entry_types == *";$type;"* ]] && named=yes; done
  [[ $named == yes ]] || fail "the desktop entry names none of the types of *.$extension: $types"
done
ok "the desktop entry takes files (Exec=trimwell %F) of the types: ${entry_types#;}"
# Each icon is a PNG drawn at the size its folder says.
for size in "${icon_sizes[@]}"; do
  icon=$root/gui/usr/share/icons/hicolor/${size}x$size/apps/trimwell.png
  [[ $(file -b "$icon") == "PNG image data, $size x $size,"* ]] || fail "$icon is $(file -b "$icon")"
done
ok "the icon comes at ${icon_sizes[*]} pixels"

for page in "$root"/cli/usr/share/man/man1/*.1.gz "$root"/gui/usr/share/man/man1/*.1.gz; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man -l $page warns: $warnings"
done
ok "man -l shows both pages without warnings"
cli_page=$(MANWIDTH=200 man -l "$root/cli/usr/share/man/man1/trimwell-cli.1.gz" 2>/dev/null)
for option in $("$cli" --help | awk '/^ +-/ { sub(/^ +/, ""); split($0, h, "  "); print h[1] }' |
  grep -oE -- '--[a-z][a-z-]*'); do
  grep -q -- "$option" <<<"$cli_page" || fail "trimwell-cli(1) does not mention $option"
done
ok "trimwell-cli(1) mentions every option of --help"
for section in EXAMPLES FILES ENVIRONMENT "SEE ALSO"; do
  grep -qx "$section" <<<"$cli_page" || fail "trimwell-cli(1) has no section $section"
done
grep -q 'pre-commit' <<<"$cli_page" && grep -q -- '--check' <<<"$cli_page" ||
  fail "trimwell-cli(1) shows no pre-commit hook or check"
ok "trimwell-cli(1) has EXAMPLES, FILES, ENVIRONMENT and SEE ALSO"

if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/gui/usr/share/metainfo/com.norvane.trimwell.metainfo.xml" ||
    fail "appstreamcli validate"
  ok "appstreamcli validate"
else
  echo "skipped: appstreamcli is not installed"
fi

cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
gui_depends=$(dpkg-deb -f "$gui_deb" Depends)
[[ $cli_depends == *libc6* && $cli_depends != *qt* && $cli_depends != *jpeg* ]] ||
  fail "trimwell-cli's Depends is not its own libraries alone: '$cli_depends'"
[[ $gui_depends == *libqt6widgets6* && $gui_depends == *"trimwell-cli (= $version)"* ]] ||
  fail "trimwell's Depends lacks its libraries or trimwell-cli: '$gui_depends'"
for field in Breaks Replaces; do
  [[ $(dpkg-deb -f "$cli_deb" $field) == "trimwell (<< $version)" ]] ||
    fail "trimwell-cli's $field: '$(dpkg-deb -f "$cli_deb" $field)'"
done
ok "Depends: trimwell-cli: $cli_depends; trimwell: $gui_depends"

# Debian's hardening: PIE, stack protector, fortify, full RELRO and
# immediate binding, read from the unpacked binaries. Control-flow protection
# is compiled in (endbr64 at the entry of the programs' functions), but the
# binaries cannot carry the IBT/SHSTK note that hardening-check looks for:
# the linker sets it only when every object has it, and Debian 12's C start
# files (Scrt1.o, crti.o, crtn.o) do not; so that note is not asked for.
if command -v hardening-check >/dev/null; then
  hardening-check --nocfprotection "$root/cli/usr/bin/trimwell-cli" "$root/gui/usr/bin/trimwell" ||
    fail "hardening-check"
  for program in "$root/cli/usr/bin/trimwell-cli" "$root/gui/usr/bin/trimwell"; do
    (($(objdump -d "$program" | grep -c endbr64) > 200)) || fail "$program has no control-flow protection"
  done
  ok "hardening-check passes for both programs, and both have control-flow protection"
else
  fail "hardening-check is not installed (devscripts; scripts/setup.sh installs it)"
fi

# The upgrade from 2.01 in a scratch dpkg database: the libraries the
# packages depend on are copied in from this machine's database as
# installed, so that dpkg checks every dependency but installs no library.
upgrade() {
  local sys=$root/sys admin=$root/sys/var/lib/dpkg
  mkdir -p "$admin/info" "$admin/updates"
  local deps
  deps=$( (dpkg-deb -f "$old_deb" Depends; echo ,; echo "$cli_depends", "$gui_depends") |
    tr ',|' '\n\n' | awk '{ print $1 }' | grep -v '^trimwell' | sort -u)
  for dep in $deps; do
    dpkg-query -s "$dep" 2>/dev/null && echo
    touch "$admin/info/$dep.list" "$admin/info/$dep:$arch.list"
  done >"$admin/status"
  dpkg_root() { dpkg --root="$sys" --force-script-chrootless --log=/dev/null "$@" >>"$root/dpkg.log" 2>&1; }
  dpkg_root -i "$old_deb" || { fail "installing the old package: $(cat "$root/dpkg.log")"; return; }
  [[ -f $sys/usr/bin/trimwell-cli ]] || fail "the old package has no /usr/bin/trimwell-cli"
  # As apt installs them: trimwell-cli breaks the old trimwell, which is
  # deconfigured until its new version is in.
  dpkg_root --auto-deconfigure -i "$cli_deb" "$gui_deb" || { fail "upgrading to the pair: $(cat "$root/dpkg.log")"; return; }
  for package in trimwell trimwell-cli; do
    [[ $(dpkg-query --admindir="$admin" -W -f='${Status} ${Version}' $package) == "install ok installed $version" ]] ||
      fail "after the upgrade $package is: $(dpkg-query --admindir="$admin" -W -f='${Status} ${Version}' $package)"
  done
  cmp -s "$sys/usr/bin/trimwell-cli" "$cli" || fail "/usr/bin/trimwell-cli is not the new one"
  for program in trimwell-cli trimwell; do
    [[ $("$sys/usr/bin/$program" --version) == "$program $upstream" ]] ||
      fail "the upgraded $program does not run: $("$sys/usr/bin/$program" --version 2>&1)"
  done
  [[ $(dpkg-query --admindir="$admin" -S /usr/bin/trimwell-cli) == "trimwell-cli: /usr/bin/trimwell-cli" ]] ||
    fail "/usr/bin/trimwell-cli belongs to: $(dpkg-query --admindir="$admin" -S /usr/bin/trimwell-cli)"
  dpkg_root --purge trimwell trimwell-cli || { fail "removing the pair: $(cat "$root/dpkg.log")"; return; }
  left=$(cd "$sys" && find . -path ./var -prune -o -type f -print)
  [[ -z $left ]] || fail "removing the pair leaves: $left"
  ok "2.01 upgrades to the pair in a scratch dpkg root, and the pair removes cleanly"
}
if [[ $(id -u) -ne 0 ]]; then
  echo "skipped: the upgrade in a scratch dpkg root needs root"
else
  if [[ -z $old_deb ]]; then
    # The stand-in for 2.01: one package trimwell with both programs.
    old=$root/old
    mkdir -p "$old/DEBIAN"
    cp -a "$root/cli/." "$root/gui/." "$old/"
    rm -rf "$old/usr/share/doc/trimwell-cli"
    # 2.01 named its Debian changelog changelog.gz: the upgrade must take it away.
    mv "$old/usr/share/doc/trimwell/changelog.Debian.gz" "$old/usr/share/doc/trimwell/changelog.gz"
    printf '%s\n' "Package: trimwell" "Version: $upstream" "Architecture: $arch" \
      "Maintainer: $(dpkg-deb -f "$gui_deb" Maintainer)" \
      "Depends: $(sed -E 's/(, )?trimwell-cli \([^)]*\)(, )?/\1/; s/^, //; s/, $//' <<<"$gui_depends")" \
      "Description: compact web source files in place" " The desktop and command-line programs." \
      >"$old/DEBIAN/control"
    old_deb=$root/trimwell_${upstream}_${arch}.deb
    dpkg-deb --root-owner-group --build "$old" "$old_deb" >/dev/null
  fi
  upgrade
fi

if command -v lintian >/dev/null; then
  findings=$(lintian --pedantic "$cli_deb" "$gui_deb" 2>&1) || true
  [[ -z $findings ]] || echo "$findings"
  ! grep -q '^[EW]: ' <<<"$findings" || fail "lintian --pedantic reports errors or warnings"
  ok "lintian --pedantic: no error and no warning"
else
  fail "lintian is not installed"
fi

((failed == 0)) && echo "package: all checks passed"
exit "$failed"
