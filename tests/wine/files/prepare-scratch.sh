#!/usr/bin/env bash
# Gives files-check.exe an empty scratch drive: a folder of the build, emptied, and mapped
# into the prefix as drive LETTER.
#
#   prepare-scratch.sh BUILD LETTER
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: prepare-scratch.sh BUILD LETTER" >&2; exit 2; }
build=$1
letter=$2
scratch="$build/wine/scratch/files"
rm -rf "$scratch"
mkdir -p "$scratch"
"$(dirname "$0")/../wine-env.sh" "$build" map-drive "$letter" "$scratch"
echo "files scratch: $scratch as drive $letter:"
