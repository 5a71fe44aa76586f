#!/usr/bin/env bash
# Package sizes and packing times of zlib 9 (the old packer), libdeflate 12 (the default)
# and zopfli (--best), with the optimised pointwright's code, for:
#   - the corpus's classic cursors (bitmap images only),
#   - its modern cursors (PNG images inside),
#   - the sample library.
#   tools/bench-packing.sh [CORPUS]     (default: ../shared/corpus beside the repository)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=${1:-$root/../shared/corpus}
build="$root/build"
[ -d "$corpus/cur" ] || { echo "bench: no cursor corpus at $corpus" >&2; exit 1; }
bash "$root/tools/build.sh" >/dev/null
bench="$build/release/tools/packbench/packbench"

classic=() modern=()
for file in "$corpus"/cur/* "$corpus"/ani/*; do
  case $file in *.peer.json) continue ;; esac
  if LC_ALL=C grep -qa $'\x89PNG' "$file"; then modern+=("$file"); else classic+=("$file"); fi
done
"$bench" "classic corpus cursors" "${classic[@]}"
"$bench" "modern (PNG) corpus cursors" "${modern[@]}"
"$bench" "sample library" "$build"/sample/*.cur "$build"/sample/*.ani
