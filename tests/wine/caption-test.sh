#!/usr/bin/env bash
# A title far longer than a caption holds, with percent signs in it: every page's caption is
# the template's with the title cut to fit 255 characters, the percent signs shown as they are.
#   caption-test.sh BUILD DRIVER POINTWRIGHT
set -uo pipefail

build=$1 driver=$2 pointwright=$3
env="$(cd "$(dirname "$0")" && pwd)/wine-env.sh"
work="$build/wine/caption-test"
rm -rf "$work"
mkdir -p "$work"

letters=abcdefghijklmnopqrstuvwxyz
title="100% sure: %s %d %n $letters$letters$letters$letters$letters$letters$letters$letters$letters$letters$letters$letters"
"$pointwright" build --title "$title" --cursor "$build/sample/arrow.cur" -o "$work/long.exe" \
  >/dev/null || { echo "FAIL: pointwright build failed"; exit 1; }
# " %s - Installation" and " %s - Destination Folder" leave 239 and 233 characters of title.
"$env" "$build" run --locale en_US.UTF-8 "$driver" steps "$work/long.exe" \
  "MAINDLG>0? ${title:0:239} - Installation,1" \
  "CHOOSEFOLDER>0? ${title:0:233} - Destination Folder,2" exit
