#!/usr/bin/env bash
# pointwright.exe as an author on Windows runs it:
#   pointwright-exe-test.sh BUILD POINTWRIGHT_EXE POINTWRIGHT STUB CORPUS ARTGEN
# builds an installer under Wine from patterns the program expands itself (cmd.exe hands
# "cursors\*.cur" over as it is), with the stub built into it, and checks that it is, byte for
# byte, the installer the native pointwright builds from the shell's expansion of the same
# patterns: packed by libdeflate, on one thread and on two, and by zopfli (--best), built from
# the same sources. A few PNG cursors of the cursor corpus go in too, and artgen's cursor of
# noise, whose PNG data lies stored and splits the stream into runs; every file must come
# back byte for byte.
set -uo pipefail

fail() { echo "FAIL: $*"; exit 1; }
[ $# -ge 6 ] ||
  fail "usage: pointwright-exe-test.sh BUILD POINTWRIGHT_EXE POINTWRIGHT STUB CORPUS ARTGEN"
build=$1 exe=$2 pointwright=$3 stub=$4 corpus=$5 artgen=$6
here=$(cd "$(dirname "$0")" && pwd)
env="$here/wine-env.sh"
work="$build/wine/pointwright-exe"
rm -rf "$work"
mkdir -p "$work/cursors"
cp "$build"/sample/*.cur "$build"/sample/*.ani "$work/cursors/"
[ -d "$corpus/cur" ] || fail "no cursor corpus at ${corpus:-(none given)}: set FERNHOLD_CURSOR_CORPUS"
[ -x "$artgen" ] || fail "no artgen given"
png=0
for file in "$corpus"/cur/applecursor-regular-Pointer.cur "$corpus"/cur/bibata-classic-Person.cur \
            "$corpus"/ani/comix-blue-help.ani; do
  cp "$file" "$work/cursors/" || fail "the corpus has no $file"
  png=$((png + 1))
done
"$artgen" noise "$work/cursors/noise.cur" || fail "artgen could not write the cursor of noise"
cp "$exe" "$work/pointwright.exe"

cd "$work"
# Native first: its installers are what pointwright.exe must make.
LC_ALL=C "$pointwright" build --title "From Windows" cursors/*.ani cursors/*.cur -o native.exe \
  || fail "the native pointwright failed"
LC_ALL=C "$pointwright" build --title "From Windows" cursors/*.ani cursors/*.cur -o native-best.exe \
  --best || fail "the native pointwright failed with --best"
for threads in 1 2; do
  POINTWRIGHT_THREADS=$threads "$env" "$build" run pointwright.exe build --title "From Windows" \
    'cursors\*.ani' 'cursors\*.cur' -o windows-$threads.exe >"$work/build-$threads.log" 2>&1
  status=$?
  cat "$work/build-$threads.log"
  [ $status -eq 0 ] || fail "pointwright.exe build on $threads threads failed (status $status)"
  cmp native.exe windows-$threads.exe \
    || fail "pointwright.exe on $threads threads made other bytes than the native pointwright"
done
echo "pointwright.exe made the native pointwright's installer byte for byte, on 1 and 2 threads"
"$env" "$build" run pointwright.exe build --title "From Windows" 'cursors\*.ani' 'cursors\*.cur' \
  -o windows-best.exe --best >"$work/best.log" 2>&1
status=$?
[ $status -eq 0 ] || { cat "$work/best.log"; fail "pointwright.exe build --best failed (status $status)"; }
cmp native-best.exe windows-best.exe || fail "pointwright.exe --best made other bytes than the native"
echo "and with --best (zopfli) too"

cmp -s -n "$(stat -c %s "$stub")" "$stub" windows-2.exe || fail "windows-2.exe does not start with the stub"
"$pointwright" inspect windows-2.exe >windows.txt || fail "inspect windows-2.exe failed"
echo "pointwright.exe expanded the patterns to $(grep -c bytes windows.txt) cursors"
"$pointwright" extract windows-2.exe extracted >/dev/null || fail "extract windows-2.exe failed"
for file in cursors/*; do
  cmp -s "$file" "extracted/$(basename "$file")" || fail "$(basename "$file") did not come back as it was"
done
echo "every cursor came back byte for byte ($png PNG cursors from the corpus among them)"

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
