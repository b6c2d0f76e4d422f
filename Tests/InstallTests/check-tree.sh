#!/usr/bin/env bash
# Checks an installed tree the way a desktop and the distribution expect it: the program, its
# loadable modules and the privileged helper, a valid desktop entry and AppStream metainfo, the icon in every size of the
# hicolor theme, the manual page, the copyright and changelog, the helper's systemd units and its
# polkit action with the defaults that keep remote and inactive sessions out.
#
#     check-tree.sh <tree> <install prefix> <application id> <icon size>...
#
# <tree> is where the prefix's files lie (a DESTDIR followed by the prefix, or an unpacked package).
set -euo pipefail

root=$1
prefix=$2
id=$3
shift 3
sizes=("$@")

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

[[ -x $root/bin/orvel ]] || fail "bin/orvel is missing or not executable"
helper=libexec/orvel/OrvelHelper
[[ -x $root/$helper ]] || fail "$helper is missing or not executable"

# The modules the program opens on first use, in <libdir>/orvel where it looks for them; the
# libraries only they need are not linked by the program itself.
modules=$(find "$root/lib" -path '*/orvel/orvel-*.so' 2>/dev/null || true)
for module in orvel-desktop-calendar orvel-gsettings orvel-network orvel-pulse orvel-speech; do
  grep -q "/orvel/$module\.so$" <<<"$modules" || fail "$module.so is not installed in <libdir>/orvel"
done
# Each names the C library, which the linker drops from a module that calls nothing of it directly.
for module in $modules; do
  readelf -d "$module" 2>/dev/null | grep -q '(NEEDED).*\[libc\.so' ||
    fail "${module##*/} does not name the C library"
done
needed=$(readelf -d "$root/bin/orvel" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for library in libecal libedataserver libpocketsphinx libsphinxbase libQt6Network libpulse libgio; do
  if grep -q "^$library" <<<"$needed"; then
    fail "bin/orvel links $library, which only its modules need"
  fi
done

entry=$root/share/applications/$id.desktop
if [[ -f $entry ]]; then
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
  grep -qx "Icon=$id" "$entry" || fail "the desktop entry does not name the icon $id"
  # The launcher runs the Exec line through the PATH: it must name the installed program.
  exec_line=$(sed -n 's/^Exec=//p' "$entry")
  [[ ${exec_line%% *} == orvel && -x $root/bin/orvel ]] ||
    fail "the desktop entry starts '$exec_line', not the installed orvel"
else
  fail "desktop entry $entry is missing"
fi

metainfo=$root/share/metainfo/$id.metainfo.xml
if [[ -f $metainfo ]]; then
  # --no-net: the check must not depend on the network; --pedantic also lists hints, which do
  # not fail validation.
  appstreamcli validate --pedantic --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
  # Software centres show the release history and the age rating; without them the entry is
  # valid but incomplete.
  grep -q '<release version="[^"@]\+" date="[0-9-]\+"' "$metainfo" ||
    fail "$metainfo has no dated release entry"
  grep -q '<content_rating type="oars-1\.1"' "$metainfo" ||
    fail "$metainfo has no OARS content rating"
else
  fail "metainfo $metainfo is missing"
fi

icons=$root/share/icons/hicolor
svg=$icons/scalable/apps/$id.svg
if [[ -f $svg ]]; then
  grep -q "<svg" "$svg" || fail "$svg is not an SVG document"
  grep -q ' d="M' "$svg" || fail "$svg has no drawn path"
else
  fail "scalable icon $svg is missing"
fi

# A PNG starts with its 8-byte signature; the IHDR chunk follows with the width and height as
# big-endian 32-bit numbers at bytes 16 and 20.
for size in "${sizes[@]}"; do
  png=$icons/${size}x${size}/apps/$id.png
  if [[ ! -f $png ]]; then
    fail "icon $png is missing"
    continue
  fi
  signature=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
  [[ $signature == 89504e470d0a1a0a ]] || { fail "$png is not a PNG"; continue; }
  read -r -a header < <(od -An -tu1 -j16 -N8 "$png")
  width=$(((header[0] << 24) | (header[1] << 16) | (header[2] << 8) | header[3]))
  height=$(((header[4] << 24) | (header[5] << 16) | (header[6] << 8) | header[7]))
  [[ $width == "$size" && $height == "$size" ]] ||
    fail "$png is ${width}x${height}, not ${size}x${size}"
done

# The manual page: compressed, and read by man without a warning (what lintian checks too).
manual=$root/share/man/man1/orvel.1.gz
if [[ -f $manual ]] && gzip -t "$manual" 2>/dev/null; then
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$manual" 2>&1 >/dev/null) || true
  [[ -z $warnings ]] || fail "man warns about $manual: $warnings"
  zcat "$manual" | grep -q '^\.SH ENVIRONMENT' || fail "$manual has no ENVIRONMENT section"
else
  fail "manual page $manual is missing or not gzip"
fi

doc=$root/share/doc/orvel
copyright=$doc/copyright
if [[ -f $copyright ]]; then
  head -1 "$copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$copyright is not in the machine-readable format"
  grep -qx 'License: GPL-3+' "$copyright" || fail "$copyright does not name GPL-3+"
  grep -q '/usr/share/common-licenses/GPL-3' "$copyright" ||
    fail "$copyright does not point at the system's copy of the GPL"
else
  fail "copyright file $copyright is missing"
fi
changelog=$doc/changelog.gz
if [[ -f $changelog ]] && gzip -t "$changelog" 2>/dev/null; then
  zcat "$changelog" | head -1 | grep -q '^orvel (' || fail "$changelog is not orvel's changelog"
else
  fail "changelog $changelog is missing or not gzip"
fi

# The helper's units: systemd starts the installed helper, for the installed program, from the
# socket.
units=$root/lib/systemd/system
socket=$units/com.qelvoran.OrvelHelper.socket
service=$units/com.qelvoran.OrvelHelper.service
if [[ -f $socket && -f $service ]]; then
  # systemd's own reading of the units inside the tree: unknown keys, bad values, a program that
  # is not there.
  sysroot=${root%"$prefix"}
  systemd-analyze verify --root="$sysroot" --man=no --recursive-errors=no \
    "$prefix/lib/systemd/system/${socket##*/}" "$prefix/lib/systemd/system/${service##*/}" ||
    fail "systemd-analyze rejects the helper's units"
  grep -q '^ListenStream=/' "$socket" || fail "$socket listens on no socket path"
  read -r -a exec_start < <(sed -n 's/^ExecStart=//p' "$service")
  [[ ${exec_start[0]:-} == "$prefix/$helper" ]] ||
    fail "$service starts '${exec_start[0]:-}', not $prefix/$helper"
  [[ ${exec_start[1]:-} == --client && ${exec_start[2]:-} == "$prefix/bin/orvel" ]] ||
    fail "$service does not serve $prefix/bin/orvel: ${exec_start[*]:1}"
else
  fail "the helper's units are missing under $units"
fi

# The polkit actions the helper asks for: valid against polkit's own DTD, with the defaults that
# refuse remote and inactive sessions and ask the user at the machine for an administrator, for
# every item anew, with messages that name the item and the user (and, in the second, what the
# item holds beyond the user's own).
policy=$root/share/polkit-1/actions/$id.policy
if [[ -f $policy ]]; then
  dtd=/usr/share/polkit-1/policyconfig-1.dtd
  if [[ -f $dtd ]]; then
    xmllint --noout --dtdvalid "$dtd" "$policy" || fail "$policy is not valid against $dtd"
  else
    xmllint --noout "$policy" || fail "$policy is not well-formed XML"
  fi
  query() { xmllint --xpath "string($1)" "$policy" 2>/dev/null; }
  expected=()
  for action in com.qelvoran.Orvel.delete-protected-item \
    com.qelvoran.Orvel.delete-protected-item-with-contents; do
    expected+=(
      "count(//action[@id='$action'])" 1
      "//action[@id='$action']/defaults/allow_any" no
      "//action[@id='$action']/defaults/allow_inactive" no
      "//action[@id='$action']/defaults/allow_active" auth_admin
      "count(//action[@id='$action']/message[not(@xml:lang)])" 1
      "count(//action[@id='$action']/message[@xml:lang='tr'])" 1
      "count(//action[@id='$action']/message[contains(., '\$(path)') and contains(., '\$(requester)')])" 2
      "count(//action[@id='$action']/description[@xml:lang='tr'])" 1
    )
  done
  action=com.qelvoran.Orvel.delete-protected-item-with-contents
  expected+=(
    "count(//action[@id='$action']/message[contains(., '\$(entries)') and contains(., '\$(owners)')])" 2
    "count(//action[@id='$action']/message[not(@xml:lang) and contains(., '\$(otherLinks.en)') and contains(., '\$(volumes.en)')])" 1
    "count(//action[@id='$action']/message[@xml:lang='tr' and contains(., '\$(otherLinks.tr)') and contains(., '\$(volumes.tr)')])" 1
  )
  for ((i = 0; i < ${#expected[@]}; i += 2)); do
    actual=$(query "${expected[i]}")
    [[ $actual == "${expected[i + 1]}" ]] ||
      fail "$policy: ${expected[i]} is '$actual', not '${expected[i + 1]}'"
  done
else
  fail "polkit policy $policy is missing"
fi

if ((failures > 0)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed tree under $prefix checked: programs, desktop entry, metainfo," \
  "${#sizes[@]} icon sizes, manual page, copyright, changelog, helper units, polkit actions"
