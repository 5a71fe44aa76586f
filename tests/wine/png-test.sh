#!/usr/bin/env bash
# Cursors whose images are all PNG streams, as today's themes make them:
#   png-test.sh BUILD DRIVER POINTWRIGHT CORPUS
# every such file of the corpus (static and animated, chosen by what the peers read in it) goes
# into one installer, which pointwright builds without a warning; the welcome page lists every
# one, and its first cell's picture box holds exactly the pixels `pointwright preview` draws
# for it; then the whole installation writes every file byte for byte (install-test.sh).
set -uo pipefail

build=$1 driver=$2 pointwright=$3 corpus=$4
here=$(cd "$(dirname "$0")" && pwd)
env="$here/wine-env.sh"
. "$here/pictures.sh"
work="$build/wine/png-test"
shots="$build/screenshots/png"
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" "$shots"
mkdir -p "$work" "$shots"

[ -d "$corpus/cur" ] || fail "no cursor corpus at ${corpus:-(none given)}: set FERNHOLD_CURSOR_CORPUS"
cursors=()
for file in "$corpus"/cur/* "$corpus"/ani/*; do
  case $file in *.peer.json) continue ;; esac
  jq -e '.summary | (.images // [(.frames // [])[][]]) | map(.format)
         | length > 0 and all(. == "png")' "$file.peer.json" >/dev/null && cursors+=("$file")
done
count=${#cursors[@]}
animated=$(printf '%s\n' "${cursors[@]}" | grep -c '/ani/')
echo "$count PNG-only cursors ($animated animated)"
[ "$count" -gt 0 ] && [ "$animated" -gt 0 ] && [ "$animated" -lt "$count" ] \
  || fail "the corpus holds no static and animated PNG-only cursors"

arguments=()
for file in "${cursors[@]}"; do arguments+=(--cursor "$file"); done
"$pointwright" build --title "PNG cursors" "${arguments[@]}" -o "$work/png.exe" \
  2>"$work/build.err" >/dev/null || { cat "$work/build.err"; fail "pointwright build failed"; }
[ ! -s "$work/build.err" ] || { cat "$work/build.err"; fail "pointwright build warned"; }

# The first cell's picture box (64 x 60 at 96 dots per inch), as the authoring tool draws it.
"$pointwright" preview "$work/png.exe" --rows 1 -o "$work/preview.png" >/dev/null \
  || fail "pointwright preview failed"
convert "$work/preview.png" -crop 64x60+0+0 +repage "$work/cell.ppm" || fail "cannot cut the cell"

"$env" "$build" run --locale en_US.UTF-8 "$driver" welcome "$work/png.exe" --count "$count" \
  --items "$count" --cell-picture "$work/cell.ppm" --shots "$shots" || fail "the welcome page"
bmp_to_png "$shots"
echo "screenshots in $shots"

"$here/install-test.sh" "$build" "$driver" "$pointwright" "$work/png.exe" \
  MAINDLG,CHOOSEFOLDER,COPYPROGRESS,INSTALLDONE png-install
