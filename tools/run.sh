#!/usr/bin/env bash
# The one command: installs what is needed, builds everything, packs the sample cursor
# library into build/FernholdSampleSetup.exe and runs it under Wine, in a prefix of its own
# under build/wine (nothing is written into your home folder).
#
# With a usable display ($DISPLAY answers) the installer opens there for you to use. Without
# one, it runs on a virtual display and is walked through with its default settings; a
# screenshot of every page goes to build/screenshots/.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# FERNHOLD_BUILD puts the build (and the Wine prefix) elsewhere than build/.
build="${FERNHOLD_BUILD:-$root/build}"
env="$root/tests/wine/wine-env.sh"
. "$root/tests/wine/pictures.sh"
installer="$build/FernholdSampleSetup.exe"
shots="$build/screenshots"

"$root/tools/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build "$build"
cmake --build "$build" --target sample_library
# The optimised pointwright of the release build (build/pointwright/pointwright is the
# sanitized one the tests run).
pointwright="$build/release/pointwright/pointwright"
"$pointwright" build "$build/sample/library.txt" -o "$installer"
echo "run: pointwright: $pointwright (install it with: cmake --install $build --prefix DIR)"
echo "run: installer $installer"

started=0
finish() {
  if [ $started = 1 ]; then "$env" "$build" stop >/dev/null; fi
}
trap finish EXIT

user_folder=$("$env" "$build" user-folder)
marker="$build/wine/run.marker"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  # The prefix is made on the virtual display (its first boot must not flash windows at the
  # user); the installer itself then runs on the user's display.
  "$env" "$build" start --clean
  started=1
  "$env" "$build" stop >/dev/null
  touch "$marker"
  echo "run: starting the installer on $DISPLAY"
  WINE_ENV_TIMEOUT=86400 "$env" "$build" run --own-display "$installer" || true
  # Finish opens the folder in Wine's file browser: wait for it to be closed.
  echo "run: the installer has ended; waiting for Wine's windows to be closed (at most 10 minutes)"
  WINEPREFIX="$build/wine/prefix" timeout 600 wineserver -w >/dev/null 2>&1 </dev/null || true
  echo "run: installer: $installer"
  found=$(find "$user_folder" -newer "$marker" -type f \( -name '*.cur' -o -name '*.ani' \) \
            -printf '%h\n' | sort -u)
  if [ -n "$found" ]; then
    echo "run: installed files in:"
    while IFS= read -r folder; do echo "  $folder"; done <<<"$found"
  else
    echo "run: no cursor files were installed (user folder: $user_folder)"
  fi
  exit 0
fi

echo "run: no usable display; walking through the installer on a virtual display"
"$env" "$build" start --clean
started=1
rm -rf "$shots"
mkdir -p "$shots"
log="$build/wine/run-walk.log"
status=0
"$env" "$build" run "$build/win32/fernhold-driver.exe" walk "$installer" --shots "$shots" \
  >"$log" 2>&1 || status=$?
cat "$log"
# Every page of the wizard, the error page among them, in English and in French: the tour
# of the Wine tests, with its own small installers.
"$root/tests/wine/make-packages.sh" "$build" "$pointwright" \
  "$build/tests/wine/packages" >/dev/null
for pair in en_US:- fr_FR:_FR; do
  locale=${pair%%:*}
  "$env" "$build" run --locale "$locale.UTF-8" "$build/win32/fernhold-driver.exe" tour \
    "$build/tests/wine/packages" "$root/tests/page-texts.txt" "${pair#*:}" "$shots/every-page/$locale" \
    >"$build/wine/run-tour-$locale.log" 2>&1 || { status=$?; cat "$build/wine/run-tour-$locale.log"; }
done
bmp_to_png "$shots" "$shots"/every-page/*/
echo "run: screenshots in $shots:"
for png in "$shots"/*.png "$shots"/every-page/*/*.png; do [ -e "$png" ] && echo "  ${png#"$shots"/}"; done
echo "run: installer: $installer"
destination=$(sed -n 's/^destination: //p' "$log" | tail -n 1 | tr -d '\r')
if [ -n "$destination" ]; then
  echo "run: installed files in: $("$env" "$build" unix-path "$destination")"
fi
if [ $status -ne 0 ]; then
  echo "run: the walk through the installer failed (status $status)" >&2
  exit $status
fi
