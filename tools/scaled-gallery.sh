#!/usr/bin/env bash
# Remakes the gallery's pictures of every page at 100%, 150% and 200% display scaling, in
# English and Chinese (docs/gallery/scaled/PERCENT/LANGUAGE), from the Wine tests' measuring
# run (tests/wine/fit-test.sh) on the installer fit.exe. Needs a build (tools/build.sh); runs
# each scale in a prefix and on a virtual display of its own (wine-env.sh test --own --dpi).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="${FERNHOLD_BUILD:-$root/build}"
env="$root/tests/wine/wine-env.sh"
gallery="$root/docs/gallery/scaled"
. "$root/tools/gallery-pages.sh"

"$root/tests/wine/make-packages.sh" "$build" "$build/pointwright/pointwright" \
  "$build/tests/wine/packages" >/dev/null
for pair in 96:100 144:150 192:200; do
  dpi=${pair%:*} percent=${pair#*:}
  "$env" "$build" test --own "gallery-$dpi" --dpi "$dpi" -- \
    "$root/tests/wine/fit-test.sh" "$build" "$build/win32/fernhold-driver.exe" \
    "$build/tests/wine/packages" "$dpi" --shots en_US zh_CN >/dev/null ||
    echo "scaled-gallery: some text does not fit at $dpi DPI (see the test wine.fit.$dpi)" >&2
  for locale in en_US zh_CN; do
    from="$build/screenshots/dpi/$dpi/$locale" to="$gallery/$percent/${locale%_*}"
    gallery_pages "$from" "$to"
  done
done
du -sh "$gallery"
