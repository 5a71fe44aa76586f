#!/usr/bin/env bash
# Runs every fuzzer for a while (default 300 seconds each), seeded with the real cursor files
# beside the repository (CORPUS, by default the build's FERNHOLD_CURSOR_CORPUS), the PNG
# streams cut out of them and installers built from them, and prints each one's executions
# per second:
#   tools/fuzz.sh [SECONDS] [CORPUS]
# Findings stay in build/fuzz-runs/; a crash makes the script fail with the fuzzer's report.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-300}
build="$root/build"
runs="$build/fuzz-runs"
bash "$root/tools/build.sh" >/dev/null
. "$root/tools/corpus.sh"
corpus=$(corpus_dir fuzz "${2:-}")

mkdir -p "$runs"/{static_cursor,animated_cursor,package,text_filter,text_file,png,png_libpng,png_data,seeds,png-seeds}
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

# The PNG streams of the corpus's cursors, cut out whole (signature to IEND chunk), for the
# PNG reader's fuzzer.
perl -e '
  my ($out, @files) = @ARGV;
  for my $file (@files) {
    open my $in, "<:raw", $file or next;
    local $/; my $bytes = <$in>;
    my ($name) = $file =~ m{([^/]+)$};
    my ($at, $n) = (0, 0);
    while (($at = index($bytes, "\x89PNG\r\n\x1a\n", $at)) >= 0) {
      my $end = $at + 8;
      while ($end + 12 <= length $bytes) {
        my ($length, $type) = unpack("N a4", substr($bytes, $end, 8));
        $end += 12 + $length;
        last if $type eq "IEND";
      }
      last if $end > length $bytes;
      open my $seed, ">:raw", "$out/$name-" . $n++ . ".png" or die;
      print $seed substr($bytes, $at, $end - $at);
      $at = $end;
    }
  }' "$runs/png-seeds" "$corpus"/cur/* "$corpus"/ani/*

# Prints the fuzzer's executions and their rate from its final statistics.
run() {
  local name=$1; shift
  echo "fuzz: $name for ${seconds}s"
  "$build/fuzz/fuzz_$name" "$runs/$name" "$@" -max_total_time="$seconds" \
    -rss_limit_mb=4096 -artifact_prefix="$runs/$name-" -print_final_stats=1 \
    >"$runs/$name.log" 2>&1 || { tail -n 40 "$runs/$name.log"; echo "fuzz: $name failed"; exit 1; }
  local units rate
  units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$runs/$name.log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$runs/$name.log" | tail -n 1)
  [ -n "$units" ] && [ -n "$rate" ] || { tail -n 20 "$runs/$name.log"; echo "fuzz: $name printed no statistics"; exit 1; }
  echo "fuzz: $name: $units executions, $rate exec/s"
}
run static_cursor "$corpus/cur" -max_len=65536
run animated_cursor "$corpus/ani" -max_len=65536
run package
run text_filter "$root/sample"
run text_file "$root/sample"
run png "$runs/png-seeds" -max_len=65536
run png_libpng "$runs/png-seeds" -max_len=65536
run png_data "$corpus/cur" "$corpus/ani" -max_len=65536
echo "fuzz: all clean"
