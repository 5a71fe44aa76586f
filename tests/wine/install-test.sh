#!/usr/bin/env bash
# A whole installation with the default settings, checked from outside the installer:
#   install-test.sh BUILD DRIVER POINTWRIGHT INSTALLER PAGES [NAME]
# walks INSTALLER with fernhold-driver (PAGES: the expected page order), then compares the
# destination folder with what `pointwright extract` takes out of the same installer. NAME
# (default install) names its work and screenshot folders.
set -uo pipefail

build=$1 driver=$2 pointwright=$3 installer=$4 pages=$5 name=${6:-install}
here=$(cd "$(dirname "$0")" && pwd)
env="$here/wine-env.sh"
. "$(dirname "$0")/pictures.sh"
work="$build/wine/$name-test"
fail() { echo "FAIL: $*"; exit 1; }

# A folder left by an earlier run would make the installer write numbered copies.
user=$("$env" "$build" user-folder)
shots="$build/screenshots/$name"
rm -rf "$user/Documents/My Cursors" "$work" "$shots"
mkdir -p "$work" "$shots"

# Output to a file, never through $(...): see wine-env.sh.
"$env" "$build" run --locale en_US.UTF-8 "$driver" walk "$installer" \
  --expect-pages "$pages" --shots "$shots" --expect-open-folder >"$work/walk.log" 2>&1
status=$?
cat "$work/walk.log"
[ $status -eq 0 ] || fail "the walk failed (status $status)"

destination=$(sed -n 's/^destination: //p' "$work/walk.log" | tail -n 1 | tr -d '\r')
[ -n "$destination" ] || fail "the walk named no destination folder"
folder=$("$env" "$build" unix-path "$destination") || fail "cannot map $destination"
echo "installed into $folder"
[ -d "$folder" ] || fail "$folder does not exist"

"$pointwright" extract "$installer" "$work/expected" >/dev/null || fail "pointwright extract failed"
(cd "$work/expected" && find . -maxdepth 1 -type f \( -name '*.cur' -o -name '*.ani' \) | LC_ALL=C sort) >"$work/expected.list"
(cd "$folder" && find . -maxdepth 1 | sed 1d | LC_ALL=C sort) >"$work/installed.list"
diff -u "$work/expected.list" "$work/installed.list" >"$work/names.diff" \
  || { cat "$work/names.diff"; fail "the installed files are not the package's cursors"; }
[ -s "$work/expected.list" ] || fail "the package carries no cursor"
while IFS= read -r name; do
  cmp -s "$work/expected/$name" "$folder/$name" || fail "$name differs from the packaged file"
done <"$work/expected.list"
echo "$(wc -l <"$work/expected.list") cursor files installed byte for byte"

# The pages as a person would see them, the copy page among them.
bmp_to_png "$shots"
echo "screenshots in $shots"
