#!/usr/bin/env bash
# Every page's texts against their controls at one display scale, in every UI language:
#   fit-test.sh BUILD DRIVER PACKAGES DPI [--shots LOCALE...]
# The prefix must be at DPI already: run it as `wine-env.sh BUILD test --own NAME --dpi DPI --
# fit-test.sh ...`, which makes a prefix of its own at that scale (the Wine tests do). Runs
# `fernhold-driver fit` once per language, each of which must report the display at DPI, and
# at 96 and 192 DPI `fernhold-driver welcome` on the probe cursor's cell. With --shots, the
# pages of the named locales are saved as PNG under BUILD/screenshots/dpi/DPI/LOCALE.
set -uo pipefail

build=$1 driver=$2 packages=$3 dpi=$4
shift 4
shot_locales=()
if [ "${1:-}" = --shots ]; then
  shift
  shot_locales=("$@")
fi
here="$(cd "$(dirname "$0")" && pwd)"
env="$here/wine-env.sh"
. "$here/pictures.sh"
log=$(mktemp)
trap 'rm -f "$log"' EXIT

status=0
for locale in $(awk '!/^#/ && NF { print $1 }' "$here/languages.txt" | grep -v '^es_ES'); do
  shots=()
  for wanted in "${shot_locales[@]}"; do
    if [ "$wanted" = "${locale%%.*}" ]; then
      folder="$build/screenshots/dpi/$dpi/${locale%%.*}"
      rm -rf "$folder"
      shots=("$folder")
    fi
  done
  echo "== $locale at $dpi DPI"
  "$env" "$build" run --locale "$locale" "$driver" fit "$packages" "${shots[@]}" >"$log" 2>&1 || status=1
  cat "$log"
  # A scale that did not take would measure every page at 100% and pass.
  grep -q "^display $dpi DPI" "$log" || { echo "FAIL: the display is not at $dpi DPI"; status=1; }
  [ ${#shots[@]} -eq 1 ] && bmp_to_png "${shots[0]}"
done
# The picture box grows with the scale and asks for the image made for it: at 100% the probe's
# 48-pixel image at 8,6 of its cell, at 200% its 96-pixel one at 16,12, both unscaled.
probe=
case $dpi in
  96) probe="48 200 8 6" ;;
  192) probe="96 201 16 12" ;;
esac
if [ -n "$probe" ]; then
  echo "== the probe cursor's cell at $dpi DPI"
  # shellcheck disable=SC2086
  "$env" "$build" run --locale en_US.UTF-8 "$driver" welcome "$packages/probe.exe" --items 1 \
    --probe $probe || status=1
fi
exit $status
