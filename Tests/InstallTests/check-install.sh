#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks the tree (check-tree.sh).
#
#     check-install.sh <build folder> <install prefix> <application id> <icon size>...
set -euo pipefail

build=$1
prefix=$2
destdir=$(mktemp -d)
trap 'rm -rf "$destdir"' EXIT

DESTDIR=$destdir "${CMAKE:-cmake}" --install "$build" >/dev/null
"$(dirname "${BASH_SOURCE[0]}")/check-tree.sh" "$destdir$prefix" "${@:2}"
