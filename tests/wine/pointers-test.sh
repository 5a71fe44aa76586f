#!/usr/bin/env bash
# The completion page's pointer settings button starts System32's control.exe with main.cpl,,1
# (Mouse Properties at its Pointers tab), twice, and the page stays: see `fernhold-driver
# pointers`. Run in a prefix of its own, whose control.exe is replaced by the driver, which
# records how it was started.
#   pointers-test.sh BUILD DRIVER PACKAGES
set -uo pipefail

build=$1 driver=$2 packages=$3
env="$(cd "$(dirname "$0")" && pwd)/wine-env.sh"
work="$build/wine/pointers-test"
rm -rf "$work"
mkdir -p "$work"
control=$("$env" "$build" unix-path 'C:\windows\system32\control.exe') || exit 1
cp "$driver" "$control" || { echo "FAIL: cannot replace $control"; exit 1; }
# Wine would run its own control.exe, whatever the file holds.
"$env" "$build" run reg add 'HKCU\Software\Wine\DllOverrides' /v control.exe /d native /f \
  >/dev/null 2>&1 || { echo "FAIL: cannot prefer the replaced control.exe"; exit 1; }
target="$("$env" "$build" user-folder)/Documents/pointers-test"
rm -rf "$target"
"$env" "$build" run --locale en_US.UTF-8 "$driver" pointers "$packages/plain.exe" \
  "$("$env" "$build" windows-path "$target")" "$work/started.log"
