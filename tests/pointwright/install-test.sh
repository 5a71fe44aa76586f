#!/usr/bin/env bash
# The installed pointwright, as an author gets it from `cmake --install`:
#   install-test.sh BUILD STUB SAMPLE
# installs into a temporary prefix, then builds an installer with nothing but that prefix
# on PATH, from a folder outside the build, and checks it carries the stub of the build.
set -euo pipefail

build=$1 stub=$2 sample=$3
work="$build/tests/pointwright/install"
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work"
mkdir -p "$work/prefix" "$work/elsewhere"

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install failed"; }
tool="$work/prefix/bin/pointwright"
[ -x "$tool" ] || fail "no $tool"
[ -f "$work/prefix/share/man/man1/pointwright.1" ] || fail "no manual page"
MANPATH="$work/prefix/share/man" man -w pointwright >/dev/null 2>&1 || fail "man finds no pointwright page in the prefix"
# The release build: no sanitizer runtime, and no path into the build tree to lean on.
! grep -q __asan_init "$tool" || fail "the installed pointwright is built with AddressSanitizer"
! grep -q "$build" "$tool" || fail "the installed pointwright names the build folder $build"

cp "$sample"/*.cur "$sample"/*.ani "$work/elsewhere/"
count=$(ls "$work/elsewhere" | wc -l)
(cd "$work/elsewhere" && env -i PATH="$work/prefix/bin:/usr/bin:/bin" \
   pointwright build --title "Installed" . -o Installed.exe) || fail "the installed pointwright failed"
cmp -s -n "$(stat -c %s "$stub")" "$stub" "$work/elsewhere/Installed.exe" \
  || fail "the installer does not start with the stub of this build"
"$tool" inspect "$work/elsewhere/Installed.exe" | grep -qx "entries: $count" \
  || fail "the installer does not list the $count sample cursors"
# Progress on a terminal (script(1) gives the build one), none into a pipe or file.
(cd "$work/elsewhere" && script -qec "$tool build --title T . -o tty.exe" /dev/null) >"$work/tty.log" 2>&1 \
  || { cat "$work/tty.log"; fail "the build on a terminal failed"; }
grep -q "read 0 of $count cursor files" "$work/tty.log" && grep -q "packed .* of .* MB" "$work/tty.log" \
  || { cat -v "$work/tty.log"; fail "no progress shown on a terminal"; }
(cd "$work/elsewhere" && "$tool" build --title T . -o quiet.exe) >"$work/quiet.log" 2>"$work/quiet.err" || fail "the quiet build failed"
[ ! -s "$work/quiet.err" ] || { cat -v "$work/quiet.err"; fail "progress shown outside a terminal"; }
grep -qx "quiet.exe: $count cursors (.*), package .* packed to .* by libdeflate at level 12, installer .*, in .* s" "$work/quiet.log" \
  || { cat -v "$work/quiet.log"; fail "no summary of the build"; }
"$tool" --version
echo "installed into $work/prefix; an installer of $count cursors built from $work/elsewhere"
