#!/usr/bin/env bash
# Checks the Debian package the way the distribution would: lintian (no error, no warning; an
# override is printed with its reason), the package's relations, and the installed tree
# (check-tree.sh) on the package's unpacked contents.
#
#     check-package.sh <orvel_*.deb> <application id> <icon size>...
set -euo pipefail

deb=$1
shift
here=$(dirname "${BASH_SOURCE[0]}")
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

echo "lintian $(lintian --version | sed 's/^Lintian v//') on $(basename "$deb"):"
# The package is our own, just built: CI may check it as root without lintian's warning about it.
lintian --allow-root --fail-on error,warning --show-overrides "$deb" ||
  fail "lintian reports errors or warnings"

# A field as a list of package names, without versions, one per line.
names() {
  dpkg-deb -f "$deb" "$1" | tr ',|' '\n' | sed 's/(.*)//; s/^ *//; s/ *$//' | grep -v '^$' || true
}
depends=$(names Depends)
recommends=$(names Recommends)
suggests=$(names Suggests)
# What the programs link comes from dpkg-shlibdeps; what they load or start at run time is named
# by hand; what only some features want is recommended, so that installing without
# recommendations still gives a working program.
relations=(
  Depends libqt6core6
  Depends libc6
  Depends qt6-qpa-plugins
  Depends libqt6sql6-sqlite
  Depends xdg-utils
  Recommends evolution-data-server
  Recommends pocketsphinx-en-us
  Recommends polkitd
  Recommends fonts-noto-cjk
  Recommends xdg-desktop-portal
  Suggests gnome-shell-extension-appindicator
  Recommends qt6-translations-l10n
)
for ((i = 0; i < ${#relations[@]}; i += 2)); do
  field=${relations[i]}
  package=${relations[i + 1]}
  list=$depends
  [[ $field == Recommends ]] && list=$recommends
  [[ $field == Suggests ]] && list=$suggests
  grep -qx "$package" <<<"$list" || fail "$package is not in $field: $(dpkg-deb -f "$deb" "$field")"
done
for package in evolution-data-server pocketsphinx-en-us fonts-noto-cjk xdg-desktop-portal \
  gnome-shell-extension-appindicator; do
  if grep -qx "$package" <<<"$depends"; then
    fail "$package is a hard dependency; it is only recommended"
  fi
done

dpkg-deb -x "$deb" "$unpacked"
"$here/check-tree.sh" "$unpacked/usr" /usr "$@" || fail "the package's tree fails its checks"

if ((failures > 0)); then
  echo "$(basename "$deb"): $failures check(s) failed" >&2
  exit 1
fi
echo "$(basename "$deb") checked: lintian clean, relations, installed tree"
