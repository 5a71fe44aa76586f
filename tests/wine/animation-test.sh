#!/usr/bin/env bash
# Animated cursors play in the welcome page's list:
#   animation-test.sh BUILD DRIVER POINTWRIGHT ARTGEN
# A package of the probe cursor (still), the `artgen steps` cursor (eight coloured steps, the
# first shown 500 ms by its own rate, the others 100 ms by the header's) and the sample's
# busy cursor: the steps' cell goes through its colours in order at their pace, the probe's
# cell never changes, and the steps stand still while the about box is open; the same with
# the steps' cell first out of view and then scrolled into it.
set -uo pipefail

build=$1 driver=$2 pointwright=$3 artgen=$4
env="$(cd "$(dirname "$0")" && pwd)/wine-env.sh"
work="$build/wine/animation-test"
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work"
mkdir -p "$work"

"$artgen" probe "$work/probe.cur" || fail "artgen probe failed"
"$artgen" steps "$work/steps.ani" || fail "artgen steps failed"
"$pointwright" build --title "Steps" --cursor "$work/probe.cur" --cursor "$work/steps.ani" \
  --cursor "$build/sample/busy.ani" -o "$work/steps.exe" >/dev/null || fail "pointwright build failed"
status=0
run() { "$env" "$build" run --locale en_US.UTF-8 "$driver" welcome "$@" || status=1; }
run "$work/steps.exe" --items 3 --cell --animation 1

# Seven probes first: the steps start out of view, and must play once scrolled into it (no
# timer runs until then). Seven more after them, so that the list can scroll that far.
before=() after=()
for i in 1 2 3 4 5 6 7; do
  cp "$work/probe.cur" "$work/probe$i.cur"
  cp "$work/probe.cur" "$work/later$i.cur"
  before+=(--cursor "$work/probe$i.cur")
  after+=(--cursor "$work/later$i.cur")
done
"$pointwright" build --title "Scrolled" "${before[@]}" --cursor "$work/steps.ani" \
  --cursor "$build/sample/busy.ani" "${after[@]}" -o "$work/scrolled.exe" >/dev/null ||
  fail "pointwright build failed"
run "$work/scrolled.exe" --items 16 --top 6 --cell --animation 7
exit $status
