#!/usr/bin/env bash
# pointwright.exe as an author on Windows runs it:
#   pointwright-exe-test.sh BUILD POINTWRIGHT_EXE POINTWRIGHT STUB CORPUS
# builds an installer under Wine from patterns the program expands itself (cmd.exe hands
# "cursors\*.cur" over as it is), with the stub built into it, and checks that it lists the
# same cursors in the same order as one the native pointwright built from the shell's
# expansion of the same patterns. A few PNG cursors of the cursor corpus go in too:
# pointwright.exe stores them between zlib's packed runs, and every file must come back byte
# for byte.
set -uo pipefail

build=$1 exe=$2 pointwright=$3 stub=$4 corpus=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
env="$here/wine-env.sh"
work="$build/wine/pointwright-exe"
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work"
mkdir -p "$work/cursors"
cp "$build"/sample/*.cur "$build"/sample/*.ani "$work/cursors/"
[ -d "$corpus/cur" ] || fail "no cursor corpus at ${corpus:-(none given)}: set FERNHOLD_CURSOR_CORPUS"
png=0
for file in "$corpus"/cur/applecursor-regular-Pointer.cur "$corpus"/cur/bibata-classic-Person.cur \
            "$corpus"/ani/comix-blue-help.ani; do
  cp "$file" "$work/cursors/" || fail "the corpus has no $file"
  png=$((png + 1))
done
# True when the installer holds the file's bytes as they are (stored, not packed).
holds_stored() {
  perl -e 'local $/; open my $a, "<:raw", $ARGV[0] or die; open my $b, "<:raw", $ARGV[1] or die;
           my ($x, $y) = (<$a>, <$b>); exit(index($x, $y) < 0 ? 1 : 0)' "$1" "$2"
}
cp "$exe" "$work/pointwright.exe"

cd "$work"
"$env" "$build" run pointwright.exe build --title "From Windows" 'cursors\*.ani' 'cursors\*.cur' \
  -o windows.exe >"$work/build.log" 2>&1
status=$?
cat "$work/build.log"
[ $status -eq 0 ] || fail "pointwright.exe build failed (status $status)"
LC_ALL=C "$pointwright" build --title "From Windows" cursors/*.ani cursors/*.cur -o native.exe \
  || fail "the native pointwright failed"

cmp -s -n "$(stat -c %s "$stub")" "$stub" windows.exe || fail "windows.exe does not start with the stub"
# The sizes differ by packer (zlib against libdeflate); the texts and entries may not.
"$pointwright" inspect windows.exe | grep -v '^installer: \|^package: ' >windows.txt || fail "inspect windows.exe failed"
"$pointwright" inspect native.exe | grep -v '^installer: \|^package: ' >native.txt || fail "inspect native.exe failed"
diff -u native.txt windows.txt || fail "pointwright.exe packed other cursors, or in another order"
echo "pointwright.exe expanded the patterns to $(grep -c bytes windows.txt) cursors, in name order"
"$pointwright" extract windows.exe extracted >/dev/null || fail "extract windows.exe failed"
for file in cursors/*; do
  cmp -s "$file" "extracted/$(basename "$file")" || fail "$(basename "$file") did not come back as it was"
done
echo "every cursor came back byte for byte ($png PNG cursors from the corpus among them)"
for file in cursors/applecursor-regular-Pointer.cur cursors/comix-blue-help.ani; do
  holds_stored windows.exe "$file" || fail "$file is not stored in windows.exe"
done
holds_stored windows.exe cursors/busy.ani && fail "busy.ani, a bitmap cursor, is stored, not packed"
echo "the PNG cursors lie stored, the bitmap ones packed"

"$env" "$build" run pointwright.exe build --title T 'cursors\*.cur' -o best.exe --best >"$work/best.log" 2>&1
status=$?
[ $status -eq 2 ] || { cat "$work/best.log"; fail "--best in pointwright.exe: status $status, not 2"; }
grep -q "packs with zlib only" "$work/best.log" || { cat "$work/best.log"; fail "--best gives no reason"; }

# The output check compares files by volume and file index on Windows: a cursor named
# another way (other letter case, "." in the path) is refused, and stays as it was.
cp cursors/arrow.cur arrow.before
"$env" "$build" run pointwright.exe build --title T 'cursors\*.cur' -o '.\CURSORS\Arrow.CUR' \
  >"$work/same.log" 2>&1
status=$?
[ $status -eq 1 ] || { cat "$work/same.log"; fail "an output that is an input: status $status, not 1"; }
grep -q "is the same file as the input" "$work/same.log" || { cat "$work/same.log"; fail "no reason given"; }
cmp -s arrow.before cursors/arrow.cur || fail "the cursor named as the output was changed"
echo "pointwright.exe refused an output that is one of its inputs"
