#!/usr/bin/env bash
# The test command: installs what is missing, builds everything and runs every test,
# native and under Wine, through ctest. The tests run side by side: each Wine test in one of
# the build's Wine slots (a prefix with a display of its own) or in a prefix of its own (see
# tests/wine/CMakeLists.txt), the processor-bound ones one per processor.
# FERNHOLD_TEST_JOBS sets how many tests run at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/setup.sh
# The Wine tests' template prefix needs only Wine: it boots while the build compiles (the
# fixture wine.start waits for it, and makes it itself if this fails).
mkdir -p build
bash tests/wine/wine-env.sh build prepare >build/wine-prepare.log 2>&1 &
prepare=$!
bash tools/build.sh
wait $prepare || true
cd build
cached() { sed -n "s/^$1:[A-Z]*=//p" CMakeCache.txt; }
# Every Wine slot busy, and a processor-bound test on each processor beside them.
jobs=${FERNHOLD_TEST_JOBS:-$(($(cached FERNHOLD_WINE_SLOTS) + $(cached FERNHOLD_TEST_CPUS)))}
ctest --output-on-failure --timeout 600 -j "$jobs" --resource-spec-file test-resources.json
