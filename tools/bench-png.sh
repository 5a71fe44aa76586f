#!/usr/bin/env bash
# Benchmark, not a test: what the welcome page costs for today's cursor files. Builds
# installers of
#   - 500 modern cursors: the cursors of the corpus whose images are all PNG, repeated;
#   - 500 classic cursors: those whose images are all bitmaps, repeated;
#   - one animated cursor of 70,000 steps that all show one frame, and one cursor file whose
#     directory names one image 65,535 times (hostile files, small on disk);
# starts each under Wine on the virtual display and reports the time from start to a
# visible welcome page, the installer's peak memory (peak working set) and the most GDI
# objects it held (counted from Wine's own trace of its handle table: Wine's GetGuiResources
# is printed too, and answers 0). With a second stub, the same installers are built with it
# too (the package format is the same), e.g. an earlier build's:
#   tools/bench-png.sh [RUNS] [OTHER_STUB.exe]
# BENCH_LIBRARIES="modern steps" runs only those.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
env="$root/tests/wine/wine-env.sh"
. "$root/tools/corpus.sh"
corpus=$(corpus_dir bench)
runs=${1:-3}
other=${2:-}
work="$build/bench-png"
pointwright="$build/pointwright/pointwright"
rm -rf "$work"
mkdir -p "$work/cursors"

library() {  # NAME COUNT FILES...: COUNT copies under new names, in turn
  local name=$1 count=$2
  shift 2
  local files args=()
  mapfile -t files < <(repeated "$count" "$@")
  mkdir -p "$work/cursors/$name"
  for ((i = 0; i < count; i++)); do
    local file=${files[i]}
    local ext=cur
    [ "$(head -c 4 "$file" | tr -d '\0')" = RIFF ] && ext=ani
    cp "$file" "$work/cursors/$name/c$i.$ext"
    args+=(--cursor "$work/cursors/$name/c$i.$ext")
  done
  echo "${args[@]}" >"$work/$name.args"
}

mapfile -t modern < <(of_format png)
mapfile -t classic < <(of_format bmp)
library modern 500 "${modern[@]}"
library classic 500 "${classic[@]}"

# 70,000 steps of one bitmap frame: anih (1 frame, 70,000 steps, flags 1), a seq of zeros.
frame="$build/sample/arrow-mono.cur"
perl -e '
  my ($frame) = @ARGV; local $/; open my $f, "<:raw", $frame or die; my $icon = <$f>;
  my $steps = 70000;
  my $anih = pack("V9", 36, 1, $steps, 0, 0, 0, 0, 1, 1);
  my $seq = pack("V*", (0) x $steps);
  my $pad = length($icon) % 2 ? "\0" : "";
  my $list = "fram" . "icon" . pack("V", length $icon) . $icon . $pad;
  my $body = "ACON" . "anih" . pack("V", 36) . $anih . "seq " . pack("V", length $seq) . $seq
           . "LIST" . pack("V", length $list) . $list;
  print "RIFF" . pack("V", length $body) . $body;' "$frame" >"$work/cursors/steps.ani"
# 65,535 directory entries naming the same bitmap image.
perl -e '
  my ($frame) = @ARGV; local $/; open my $f, "<:raw", $frame or die; my $file = <$f>;
  my $offset = unpack("V", substr($file, 18, 4)); my $size = unpack("V", substr($file, 14, 4));
  my $image = substr($file, $offset, $size); my $count = 65535; my $at = 6 + 16 * $count;
  print pack("vvv", 0, 2, $count) . (pack("CCCCvvVV", 32, 32, 0, 0, 0, 0, $size, $at) x $count)
      . $image;' "$frame" >"$work/cursors/entries.cur"
echo "--cursor $work/cursors/steps.ani" >"$work/steps.args"
echo "--cursor $work/cursors/entries.cur" >"$work/entries.args"

stubs=("this:$build/win32/fernhold-stub.exe")
[ -n "$other" ] && stubs+=("other:$other")
for stub in "${stubs[@]}"; do
  for name in ${BENCH_LIBRARIES:-modern classic steps entries}; do
    # shellcheck disable=SC2046
    "$pointwright" build --title "$name" $(cat "$work/$name.args") --stub "${stub#*:}" \
      -o "$work/$name-${stub%%:*}.exe" >/dev/null 2>"$work/$name-${stub%%:*}.build.log"
  done
done

"$env" "$build" start >/dev/null
trap '"$env" "$build" stop >/dev/null' EXIT
printf '%-6s %-8s %4s %10s %12s %12s %8s\n' stub library run "ms" "peak KB" "GDI (trace)" "GuiRes"
for stub in "${stubs[@]}"; do
  for name in ${BENCH_LIBRARIES:-modern classic steps entries}; do
    for ((r = 1; r <= runs; r++)); do
      log="$work/run-${stub%%:*}-$name-$r.log"
      WINE_ENV_DEBUG=+pid,+gdi "$env" "$build" run --locale en_US.UTF-8 \
        "$build/win32/fernhold-driver.exe" welcome "$work/$name-${stub%%:*}.exe" --resources \
        >"$log" 2>&1 || true
      ms=$(sed -n 's/^welcome page visible after \([0-9]*\) ms.*/\1/p' "$log" | head -n 1)
      peak=$(sed -n 's/^peak working set: \([0-9]*\) KB.*/\1/p' "$log" | head -n 1)
      gui=$(sed -n 's/^GDI objects (GetGuiResources): \([0-9]*\).*/\1/p' "$log" | head -n 1)
      pid=$(sed -n 's/^installer process id: \([0-9a-f]*\).*/\1/p' "$log" | tr -d '\r' | head -n 1)
      # Without a welcome page there is no process id: the most any process of the run held.
      objects=$(grep -a "^${pid:-[0-9a-f]*}:[0-9a-f]*:trace:gdi:alloc_gdi_handle allocated" "$log" \
        | sed 's|.* \([0-9]*\)/[0-9]*.*|\1|' | sort -n | tail -n 1 || true)
      printf '%-6s %-8s %4s %10s %12s %12s %8s\n' "${stub%%:*}" "$name" "$r" "${ms:-none}" \
        "${peak:-?}" "${objects:-?}" "${gui:-?}"
    done
  done
done
echo "logs in $work"
