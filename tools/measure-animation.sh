#!/usr/bin/env bash
# Measures the welcome page of a library of 200 animated cursors of 30 steps each (made by
# `artgen steps`), beside one of 200 still cursors, under Wine on the virtual display: the
# processor time it takes in its first 3 s and then while it sits for 5 s, its memory, and its GDI objects (counted
# from Wine's gdi trace, since Wine's GetGuiResources gives 0) at the peak and after the
# list was scrolled from end to end and back. A measurement to read, not a test:
#   tools/measure-animation.sh [COUNT] [STEPS] [FILE.ani]
# With FILE.ani, the library repeats that file (a real one, say) instead of `artgen steps`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
env="$root/tests/wine/wine-env.sh"
count=${1:-200} steps=${2:-30} file=${3:-}
work="$build/measure-animation"
bash "$root/tools/build.sh" >/dev/null
rm -rf "$work"
mkdir -p "$work/animated" "$work/still"
if [ -n "$file" ]; then
  cp "$file" "$work/steps.ani"
else
  "$build/tools/artgen/artgen" steps "$work/steps.ani" "$steps"
fi
"$build/tools/artgen/artgen" probe "$work/probe.cur"
animated=() still=()
for ((i = 0; i < count; i++)); do
  cp "$work/steps.ani" "$work/animated/a$i.ani"
  cp "$work/probe.cur" "$work/still/s$i.cur"
  animated+=(--cursor "$work/animated/a$i.ani")
  still+=(--cursor "$work/still/s$i.cur")
done
"$build/pointwright/pointwright" build --title "$count animated" "${animated[@]}" \
  -o "$work/animated.exe" >/dev/null
"$build/pointwright/pointwright" build --title "$count still" "${still[@]}" \
  -o "$work/still.exe" >/dev/null
"$env" "$build" start >/dev/null
trap '"$env" "$build" stop >/dev/null' EXIT

# utime + stime of a process, in milliseconds.
cpu_ms() { awk -v hz="$(getconf CLK_TCK)" '{ print int(($14 + $15) * 1000 / hz) }' "/proc/$1/stat"; }

# Runs the driver's measuring walk; with a trace channel, Wine's traces join the log.
start_driver() {
  local kind=$1 trace=$2
  WINE_ENV_DEBUG=$trace "$env" "$build" run --locale en_US.UTF-8 \
    "$build/win32/fernhold-driver.exe" welcome "$work/$kind.exe" --items "$count" \
    --measure 9000 >"$work/$kind-$trace.log" 2>&1 &
  driver=$!
  for _ in $(seq 1 300); do
    grep -q '^measure: installer process' "$work/$kind-$trace.log" 2>/dev/null && break
    sleep 0.1
  done
}

for kind in still animated; do
  echo "== $count $kind cursors ($(stat -c %s "$work/$kind.exe") bytes)"
  # Processor time and memory without traces, which cost time of their own.
  start_driver "$kind" -all
  pid=$(pgrep -x "$kind.exe" | head -n 1 || true)
  if [ -n "$pid" ]; then
    # The first loops make the pictures; then the page only steps through them.
    first=$(cpu_ms "$pid")
    sleep 3
    before=$(cpu_ms "$pid")
    echo "processor time in the first 3 s after the page showed: $(( before - first )) ms"
    sleep 5
    echo "processor time while the page sat for 5 s: $(( $(cpu_ms "$pid") - before )) ms"
    peak_rss=0
    while [ -r "/proc/$pid/status" ]; do
      rss=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
      [ -n "$rss" ] && peak_rss=$rss
      sleep 0.2
    done
    echo "peak resident memory (VmHWM), scrolling included: $peak_rss KB"
  fi
  wait "$driver" || { cat "$work/$kind--all.log"; exit 1; }
  grep -E '^(welcome page visible|measure: (sitting|scrolled|back))' "$work/$kind--all.log" |
    sed 's/ 0 GDI objects, 0 USER objects,//' | tr -d '\r'

  # GDI objects: Wine's trace counts the live ones at each allocation and release.
  log="$work/$kind-+pid,+gdi.log"
  start_driver "$kind" +pid,+gdi
  wait "$driver" || { grep -v ':trace:' "$log"; exit 1; }
  id=$(sed -n 's/^measure: installer process \([0-9a-f]*\).*/\1/p' "$log" | tr -d '\r')
  awk -v id="$id" '
    index($0, id ":") == 1 && / (allocated|freed) / {
      split($NF, n, "/"); live = n[1] + 0; if (live > peak) peak = live }
    /^measure: (sitting|scrolled|back)/ {
      sub(/\r$/, ""); split($0, m, ":"); print "GDI objects," m[2] ": " live }
    END { print "GDI objects at the peak: " peak }' "$log"
done
