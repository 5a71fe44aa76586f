#!/usr/bin/env bash
# The test command: installs what is missing, builds everything and runs every test,
# native and under Wine, through ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/setup.sh
bash tools/build.sh
cd build
ctest --output-on-failure --timeout 600
