#!/usr/bin/env bash
# Remakes the gallery's pictures of every page in High Contrast Black at 100% and 200% display
# scaling, in English (docs/gallery/contrast/PERCENT/en), from the Wine test's run
# (tests/wine/contrast-test.sh) on the installer fit.exe. Needs a build (tools/build.sh); runs
# each scale in a prefix and on a virtual display of its own (wine-env.sh test --own --dpi).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="${FERNHOLD_BUILD:-$root/build}"
env="$root/tests/wine/wine-env.sh"
gallery="$root/docs/gallery/contrast"
. "$root/tools/gallery-pages.sh"

"$root/tests/wine/make-packages.sh" "$build" "$build/pointwright/pointwright" \
  "$build/tests/wine/packages" >/dev/null
for pair in 96:100 192:200; do
  dpi=${pair%:*} percent=${pair#*:}
  from="$build/screenshots/contrast-gallery/$dpi" to="$gallery/$percent/en"
  "$env" "$build" test --own "contrast-gallery-$dpi" --dpi "$dpi" -- \
    "$root/tests/wine/contrast-test.sh" "$build" "$build/win32/fernhold-driver.exe" \
    "$build/tests/wine/packages" --shots "$from" >/dev/null ||
    echo "contrast-gallery: a check failed at $dpi DPI (see the test wine.contrast)" >&2
  gallery_pages "$from" "$to"
done
du -sh "$gallery"
