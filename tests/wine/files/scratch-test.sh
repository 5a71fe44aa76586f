#!/usr/bin/env bash
# Runs one of the installer's file-operation checks against an empty scratch drive:
#   scratch-test.sh BUILD LETTER NAME PROGRAM
# BUILD/wine/scratch/NAME is emptied and mapped into the prefix as drive LETTER: for the run
# of PROGRAM LETTER:, and unmapped after.
set -uo pipefail
[ $# -eq 4 ] || { echo "usage: scratch-test.sh BUILD LETTER NAME PROGRAM" >&2; exit 2; }
build=$1 letter=$2 name=$3 program=$4
env="$(cd "$(dirname "$0")/.." && pwd)/wine-env.sh"
scratch="$build/wine/scratch/$name"
rm -rf "$scratch"
mkdir -p "$scratch" || exit 1
"$env" "$build" map-drive "$letter" "$scratch" || exit 1
trap '"$env" "$build" unmap-drive "$letter"' EXIT
echo "scratch: $scratch as drive $letter:"
"$env" "$build" run --locale en_US.UTF-8 "$program" "${letter^^}:"
