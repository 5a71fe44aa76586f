#!/usr/bin/env bash
# No DLL planted beside the installer is loaded: the installer is put into a folder of the
# prefix's Downloads with a marker DLL (tests/wine/dll) under the name of each system DLL that
# it, Windows or the shell load after its entry point, and Wine is told, for that program
# only, to prefer a DLL beside the program, as Windows does for every DLL that is not one of
# its KnownDLLs (HKCU\Software\Wine\AppDefaults\NAME.exe\DllOverrides = native,builtin). A walk
# through every page, the folder browser opened on the way, must load none of them.
#   dll-test.sh BUILD DRIVER PACKAGES MARKER_DLL
# Left out: what Wine's own DLLs load before the installer's entry point runs (version.dll and
# uxtheme.dll, and the installer's imports with theirs), which no program can keep from
# loading; on Windows those are KnownDLLs or come from the side-by-side store.
set -uo pipefail

build=$1 driver=$2 packages=$3 marker=$4
env="$(cd "$(dirname "$0")" && pwd)/wine-env.sh"
names="msimg32 dwmapi cryptbase propsys profapi userenv apphelp oleacc clbcatq ntmarta"
program=fernhold-dll-test.exe
key="HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\$program"
folder="$("$env" "$build" user-folder)/Downloads/dll-test"
work="$build/wine/dll-test"
rm -rf "$folder" "$work"
mkdir -p "$folder" "$work"
cp "$packages/plain.exe" "$folder/$program" || exit 1
{
  printf 'REGEDIT4\n\n[%s\\DllOverrides]\n' "$key"
  for name in $names; do
    cp "$marker" "$folder/$name.dll" || exit 1
    printf '"%s"="native,builtin"\n' "$name"
  done
} >"$work/overrides.reg"
cleanup() {
  "$env" "$build" run reg delete "${key/HKEY_CURRENT_USER/HKCU}" /f >/dev/null 2>&1
  rm -rf "$folder"
}
trap cleanup EXIT
overrides=$("$env" "$build" windows-path "$work/overrides.reg")
"$env" "$build" run regedit /S "$overrides" >/dev/null 2>&1 ||
  { echo "FAIL: cannot set the DLL overrides"; exit 1; }

status=0
windows_folder=$("$env" "$build" windows-path "$folder")
"$env" "$build" run --locale en_US.UTF-8 "$driver" walk "$windows_folder\\$program" --browse || status=1
for name in $names; do
  if [ -e "$folder/$name.dll.loaded" ]; then
    echo "FAIL: $name.dll planted beside the installer was loaded"
    status=1
  fi
done
[ $status = 0 ] && echo "none of the planted DLLs was loaded: $names"
exit $status
