#!/usr/bin/env bash
# The welcome page in High Contrast Black, as Windows sets it: the system colours of the
# prefix's HKCU\Control Panel\Colors and visual styles off, read by the wineserver at its start.
#   contrast-test.sh BUILD DRIVER PACKAGES [--shots DIR]
# Runs `fernhold-driver contrast` on the sample (its text beam is made of inverting pixels),
# switching the colours while the page is open and back, then (with --shots) goes through every
# page of fit.exe, the about box and the error page among them, measuring their texts and saving
# them, at the display scale the prefix has. The prefix's colours and theme are put back however
# the run ends (the Wine tests give it a prefix of its own all the same).
set -uo pipefail

build=$1 driver=$2 packages=$3
shift 3
shots=
while [ $# -gt 0 ]; do
  case $1 in
    --shots) shots=${2:?--shots needs a folder}; shift 2 ;;
    *) echo "contrast-test: unknown option $1" >&2; exit 2 ;;
  esac
done
here="$(cd "$(dirname "$0")" && pwd)"
env="$here/wine-env.sh"
. "$here/pictures.sh"
work="$build/wine/contrast-test"
mkdir -p "$work"

colours='HKCU\Control Panel\Colors'
themes='HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager'
reg() { "$env" "$build" run reg "$@" >/dev/null 2>&1; }

# What the prefix has now, to be put back.
rm -f "$work/colours.reg" "$work/themes.reg"
saved=$("$env" "$build" windows-path "$work")
reg export "$colours" "$saved\\colours.reg" /y || { echo "FAIL: cannot save the colours"; exit 1; }
reg export "$themes" "$saved\\themes.reg" /y || { echo "FAIL: cannot save the theme"; exit 1; }
restore() {
  reg import "$saved\\colours.reg"
  reg import "$saved\\themes.reg"
  "$env" "$build" restart-server
}
trap restore EXIT

# High Contrast Black's colours, as Windows names them.
while read -r name value; do
  reg add "$colours" /v "$name" /t REG_SZ /d "$value" /f || { echo "FAIL: cannot set $name"; exit 1; }
done <<'COLOURS'
Window 0 0 0
WindowText 255 255 255
ButtonFace 0 0 0
ButtonText 255 255 255
GrayText 63 242 0
Hilight 26 235 255
HilightText 0 0 0
HotTrackingColor 255 255 0
COLOURS
reg add "$themes" /v ThemeActive /t REG_SZ /d 0 /f || { echo "FAIL: cannot turn visual styles off"; exit 1; }
"$env" "$build" restart-server || exit 1

status=0
"$env" "$build" run --locale en_US.UTF-8 "$driver" contrast "$packages/sample.exe" text-beam --switch ||
  status=1
if [ -n "$shots" ]; then
  rm -rf "$shots"
  mkdir -p "$shots"
  "$env" "$build" run --locale en_US.UTF-8 "$driver" fit "$packages" "$shots" || status=1
  bmp_to_png "$shots"
fi
exit $status
