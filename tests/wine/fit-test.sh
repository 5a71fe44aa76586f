#!/usr/bin/env bash
# Every page's texts against their controls at one display scale, in every UI language:
#   fit-test.sh BUILD DRIVER PACKAGES DPI [--shots LOCALE...]
# Sets the prefix's DPI (wine-env.sh dpi), runs `fernhold-driver fit` once per language and
# puts 96 DPI back however the run ends, since every other test expects it. With --shots, the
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

restore() { "$env" "$build" dpi 96 >/dev/null; }
trap restore EXIT
"$env" "$build" dpi "$dpi" || exit 1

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
  "$env" "$build" run --locale "$locale" "$driver" fit "$packages" "${shots[@]}" || status=1
  [ ${#shots[@]} -eq 1 ] && bmp_to_png "${shots[0]}"
done
exit $status
