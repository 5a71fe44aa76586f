#!/usr/bin/env bash
# The test command: installs what is missing, builds everything and runs every test,
# native and under Wine, through ctest. The Wine tests run side by side, each in one of the
# build's Wine slots (a prefix with a display of its own) or in a prefix of its own: see
# tests/wine/CMakeLists.txt. FERNHOLD_TEST_JOBS sets how many tests run at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/setup.sh
bash tools/build.sh
cd build
# Every Wine slot busy, and room beside them for the native tests and fuzzers.
slots=$(sed -n 's/^FERNHOLD_WINE_SLOTS:[A-Z]*=//p' CMakeCache.txt)
jobs=${FERNHOLD_TEST_JOBS:-$((${slots:-4} + 2))}
ctest --output-on-failure --timeout 600 -j "$jobs" --resource-spec-file wine-slots.json
