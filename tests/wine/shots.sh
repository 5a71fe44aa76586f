#!/usr/bin/env bash
# Walks an installer with its defaults in one locale and keeps a PNG screenshot of every page
# for a person to look at (clipped texts, the banner, the copy page):
#   shots.sh BUILD DRIVER INSTALLER LOCALE PAGES
# PAGES is the page order the walk must see (a successful installation ends on INSTALLDONE).
# The pictures go to BUILD/screenshots/pages/LOCALE.
set -uo pipefail

build=$1 driver=$2 installer=$3 locale=$4 pages=$5
env="$(cd "$(dirname "$0")" && pwd)/wine-env.sh"
. "$(dirname "$0")/pictures.sh"
shots="$build/screenshots/pages/${locale%%.*}"
rm -rf "$shots"
mkdir -p "$shots"
"$env" "$build" run --locale "$locale" "$driver" walk "$installer" --shots "$shots" --expect-pages "$pages" \
  >"$shots/walk.log" 2>&1
status=$?
cat "$shots/walk.log"
bmp_to_png "$shots"
echo "screenshots in $shots"
exit $status
