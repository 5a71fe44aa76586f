#!/usr/bin/env bash
# Measures how long the installer takes from its start to a visible welcome page for
# libraries of 1, 100 and 500 cursors (the sample's cursors under new names), under Wine on
# the virtual display. A measurement to read, not a test:
#   tools/measure-welcome.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
env="$root/tests/wine/wine-env.sh"
runs=${1:-3}
work="$build/measure-welcome"
bash "$root/tools/build.sh" >/dev/null
rm -rf "$work"
mkdir -p "$work/cursors"
"$env" "$build" start >/dev/null
trap '"$env" "$build" stop >/dev/null' EXIT
mapfile -t sample < <(find "$build/sample" -maxdepth 1 \( -name '*.cur' -o -name '*.ani' \) | LC_ALL=C sort)
for count in 1 100 500; do
  args=()
  for ((i = 0; i < count; i++)); do
    file=${sample[$((i % ${#sample[@]}))]}
    copy="$work/cursors/c$i.${file##*.}"
    cp "$file" "$copy"
    args+=(--cursor "$copy")
  done
  "$build/release/pointwright/pointwright" build --title "$count cursors" "${args[@]}" \
    -o "$work/lib-$count.exe" >/dev/null
  for ((r = 1; r <= runs; r++)); do
    "$env" "$build" run --locale en_US.UTF-8 "$build/win32/fernhold-driver.exe" welcome \
      "$work/lib-$count.exe" --items "$count" >"$work/run.log" 2>&1 || { cat "$work/run.log"; exit 1; }
    echo "$count cursors, run $r: $(sed -n 's/^welcome page visible after //p' "$work/run.log" | tr -d '\r')"
  done
done
