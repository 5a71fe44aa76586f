#!/usr/bin/env bash
# Runs every fuzzer for a while (default 300 seconds each), seeded with the real cursor files
# beside the repository and with installers built from them:
#   tools/fuzz.sh [SECONDS] [CORPUS]
# Findings stay in build/fuzz-runs/; a crash makes the script fail with the fuzzer's report.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-300}
corpus=${2:-$root/../shared/corpus}
build="$root/build"
runs="$build/fuzz-runs"
[ -d "$corpus/cur" ] || { echo "fuzz: no cursor corpus at $corpus" >&2; exit 1; }
bash "$root/tools/build.sh" >/dev/null

mkdir -p "$runs"/{static_cursor,animated_cursor,package,text_filter,png_data,seeds}
# Whole packages: one cursor of the corpus beside one sample cursor, with a text to filter.
# The fuzzer takes the bytes from the package offset on, as the installer reads them.
n=0
for file in "$corpus"/cur/*.cur "$corpus"/cur/*.ico "$corpus"/ani/*; do
  case $file in *.peer.json) continue ;; esac
  n=$((n + 1))
  [ $((n % 5)) = 1 ] || continue
  exe="$runs/seeds/$n.exe"
  "$build/release/pointwright/pointwright" build --title "Seed $n" --keep-undecodable \
    --information "$root/sample/information.txt" --cursor "$file" \
    --cursor "$build/sample/arrow.cur" -o "$exe" >/dev/null 2>&1 || continue
  tail -c +76801 "$exe" >"$runs/package/seed-$n"
done

run() {
  local name=$1; shift
  echo "fuzz: $name for ${seconds}s"
  "$build/fuzz/fuzz_$name" "$runs/$name" "$@" -max_total_time="$seconds" \
    -rss_limit_mb=4096 -artifact_prefix="$runs/$name-" -print_final_stats=1 \
    >"$runs/$name.log" 2>&1 || { tail -n 40 "$runs/$name.log"; echo "fuzz: $name failed"; exit 1; }
  grep -E '^stat::number_of_executed_units|^Done' "$runs/$name.log" | tail -n 2
}
run static_cursor "$corpus/cur" -max_len=65536
run animated_cursor "$corpus/ani" -max_len=65536
run package
run text_filter "$root/sample"
run png_data "$corpus/cur" "$corpus/ani" -max_len=65536
echo "fuzz: all clean"
