#!/usr/bin/env bash
# The welcome page and the about box with packages made for them:
#   welcome-test.sh BUILD DRIVER POINTWRIGHT ARTGEN LOCALE
# - the size line for totals of 1023, 1024 and 1,048,575 bytes (0, 1 and 1023 of the
#   language's size unit);
# - a package of the probe cursor, two sample cursors and a file no decoder reads: the count
#   and the list say 3, the probe's cell has its exact pixels, the about box shows the
#   package's credits and closes in all four ways; the list tells screen readers each cursor's
#   name and kind and its own name, and shows a focus rectangle only with the focus; screenshots go to
#   BUILD/screenshots/welcome/LOCALE.
set -uo pipefail

build=$1 driver=$2 pointwright=$3 artgen=$4 locale=$5
env="$(cd "$(dirname "$0")" && pwd)/wine-env.sh"
. "$(dirname "$0")/pictures.sh"
work="$build/wine/welcome-test/${locale%%.*}"
shots="$build/screenshots/welcome/${locale%%.*}"
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" "$shots"
mkdir -p "$work" "$shots"

case ${locale%%.*} in
  zh_CN) unit=Kb about_caption="关于" ;;
  *) unit=Kb about_caption=About ;;
esac

run() { "$env" "$build" run --locale "$locale" "$driver" welcome "$@"; }

"$artgen" probe "$work/probe.cur" || fail "artgen probe failed"
status=0
for total in 1023 1024 1048575; do
  # A cursor file may carry bytes after its images: the size is what the package counts.
  cp "$build/sample/arrow-mono.cur" "$work/padded.cur"
  truncate -s "$total" "$work/padded.cur"
  "$pointwright" build --title "Size $total" --cursor "$work/padded.cur" -o "$work/size-$total.exe" \
    >/dev/null || fail "pointwright build failed"
  run "$work/size-$total.exe" --count 1 --size "$((total >> 10)) $unit" || status=1
done

# A cursor file whose one image has a 124-byte header: no image the installer can show.
{ printf '\0\0\2\0\1\0\40\40\0\0\0\0\0\0\50\0\0\0\26\0\0\0\174\0\0\0'
  head -c 36 /dev/zero; } >"$work/broken.cur"
printf 'Made for the tests: first sentence. A second one, long enough to wrap in its box.' \
  >"$work/about.txt"
"$pointwright" build --title "Credits & Co 100%" --subtitle "A subtitle" --author "A. Author" \
  --website "www.example.org" --about "$work/about.txt" \
  --cursor "$work/probe.cur" --cursor "$build/sample/leaf.cur" --cursor "$work/broken.cur" --keep-undecodable \
  --cursor "$build/sample/busy.ani" -o "$work/list.exe" || fail "pointwright build failed"
run "$work/list.exe" --count 3 --items 3 --cell --first-name probe --shots "$shots" \
  --about "$about_caption" "Credits & Co 100%" "A subtitle" "A. Author" "www.example.org" \
  "$(cat "$work/about.txt")" || status=1

bmp_to_png "$shots"
echo "screenshots in $shots"
exit $status
