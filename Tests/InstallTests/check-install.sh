#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks the tree a desktop expects: the program,
# a valid desktop entry, valid AppStream metainfo and the icon in every size of the hicolor theme.
#
#     check-install.sh <build folder> <install prefix> <application id> <icon size>...
set -euo pipefail

build=$1
prefix=$2
id=$3
shift 3
sizes=("$@")

destdir=$(mktemp -d)
trap 'rm -rf "$destdir"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

DESTDIR=$destdir "${CMAKE:-cmake}" --install "$build" >/dev/null
root=$destdir$prefix

[[ -x $root/bin/orvel ]] || fail "bin/orvel is missing or not executable"

entry=$root/share/applications/$id.desktop
if [[ -f $entry ]]; then
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
  grep -qx "Icon=$id" "$entry" || fail "the desktop entry does not name the icon $id"
else
  fail "desktop entry $entry is missing"
fi

metainfo=$root/share/metainfo/$id.metainfo.xml
if [[ -f $metainfo ]]; then
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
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

if ((failures > 0)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "install tree under $prefix checked: program, desktop entry, metainfo, ${#sizes[@]} icon sizes"
