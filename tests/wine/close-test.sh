#!/usr/bin/env bash
# What another program may send the installer's host window at any time (taskkill without /f
# sends WM_CLOSE; any program may post a step command or WM_QUIT): see `fernhold-driver close`.
#   close-test.sh BUILD DRIVER POINTWRIGHT
# A library of 300 cursors is installed while a close, then a WM_QUIT, arrives 150 ms into its
# copy: every file is written and the program ends with 0.
set -uo pipefail

build=$1 driver=$2 pointwright=$3
env="$(cd "$(dirname "$0")" && pwd)/wine-env.sh"
work="$build/wine/close-test"
rm -rf "$work"
mkdir -p "$work/cursors"
for n in $(seq -w 1 300); do cp "$build/sample/arrow.cur" "$work/cursors/arrow-$n.cur"; done
"$pointwright" build --title "Close Test" "$work/cursors" -o "$work/close.exe" >/dev/null ||
  { echo "FAIL: pointwright build failed"; exit 1; }
run() { "$env" "$build" run --locale en_US.UTF-8 "$driver" close "$work/close.exe" "$@"; }

status=0
run welcome || status=1
documents="$("$env" "$build" user-folder)/Documents"
for when in copy quit; do
  target="$documents/close-test-$when"
  rm -rf "$target"
  run "$when" "$("$env" "$build" windows-path "$target")" 300 || status=1
  rm -rf "$target"
done
exit $status
