#!/usr/bin/env bash
# Package sizes, packing times and inflate times of pointwright's packers, as the optimised
# pointwright builds packages (PNG image data that deflate barely shrinks stored), each
# against zlib 9 packing the same block whole, for:
#   - the corpus's classic cursors (bitmap images only) and its modern ones (PNG inside),
#   - the whole corpus, and three mixtures of it: its files at odd places in name order, at
#     even places, and every third one,
#   - the 500 modern and the 500 classic cursors that tools/bench-png.sh starts under Wine
#     (the corpus files whose images are all PNG, or all bitmaps, repeated),
#   - the sample library.
# Each is packed on one thread and on all (POINTWRIGHT_THREADS, else the processor's), and
# the bytes compared. zopfli (--best) runs on the corpus's two halves and the sample only.
#   tools/bench-packing.sh [CORPUS]     (default: the build's FERNHOLD_CURSOR_CORPUS)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
bash "$root/tools/build.sh" >/dev/null
. "$root/tools/corpus.sh"
corpus=$(corpus_dir bench "${1:-}")
bench="$build/release/tools/packbench/packbench"

all=() classic=() modern=() odd=() even=() third=()
n=0
for file in "$corpus"/cur/* "$corpus"/ani/*; do
  case $file in *.peer.json) continue ;; esac
  all+=("$file")
  if LC_ALL=C grep -qa $'\x89PNG' "$file"; then modern+=("$file"); else classic+=("$file"); fi
  if [ $((n % 2)) = 1 ]; then odd+=("$file"); else even+=("$file"); fi
  [ $((n % 3)) = 0 ] && third+=("$file")
  n=$((n + 1))
done
"$bench" --packers zlib,libdeflate,zopfli "classic corpus cursors" "${classic[@]}"
"$bench" --packers zlib,libdeflate,zopfli "modern (PNG) corpus cursors" "${modern[@]}"
"$bench" --packers libdeflate "the whole corpus" "${all[@]}"
"$bench" --packers libdeflate "mixture: odd places" "${odd[@]}"
"$bench" --packers libdeflate "mixture: even places" "${even[@]}"
"$bench" --packers libdeflate "mixture: every third" "${third[@]}"

# As tools/bench-png.sh picks them: the files whose images (every frame's) are all of one
# format, repeated.
mapfile -t png < <(of_format png)
mapfile -t bmp < <(of_format bmp)
mapfile -t modern500 < <(repeated 500 "${png[@]}")
mapfile -t classic500 < <(repeated 500 "${bmp[@]}")
"$bench" --packers zlib,libdeflate "500 modern cursors (tools/bench-png.sh)" "${modern500[@]}"
"$bench" --packers zlib,libdeflate "500 classic cursors (tools/bench-png.sh)" "${classic500[@]}"
"$bench" --packers zlib,libdeflate,zopfli "sample library" "$build"/sample/*.cur "$build"/sample/*.ani
