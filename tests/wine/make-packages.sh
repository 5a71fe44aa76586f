#!/usr/bin/env bash
# Makes the installers the Wine tests run, with the native pointwright and the sample cursors:
#   make-packages.sh BUILD POINTWRIGHT OUTDIR
# OUTDIR/sample.exe is the whole sample library (library.txt, with its texts);
# OUTDIR/plain.exe carries three of its cursors and no information or agreement text, and
# OUTDIR/best.exe the same packed with --best;
# OUTDIR/german.exe the same cursors with an information text that has only a German section;
# OUTDIR/texts.exe, info.exe and agreement.exe the same cursors for the tour of every page;
# OUTDIR/long-line.exe has a licence of one 200 KB line;
# OUTDIR/cut-inside.exe, cut-after-size.exe and damaged.exe are plain.exe cut inside its
# package, cut right after the packed size, and with one byte of its stream changed.
set -euo pipefail

build=$1 pointwright=$2 out=$3
sample="$build/sample"

# The sample is a build target of its own, not part of the default build.
cmake --build "$build" --target sample_library >/dev/null
[ -f "$sample/library.txt" ] || { echo "FAIL: no $sample/library.txt after building sample_library"; exit 1; }
[ -f "$build/win32/fernhold-stub.exe" ] || { echo "FAIL: no stub at $build/win32/fernhold-stub.exe"; exit 1; }

mkdir -p "$out"
"$pointwright" build "$sample/library.txt" -o "$out/sample.exe"

# Two static cursors and one animated one (or three of whatever the sample has).
cursors=()
while IFS= read -r file; do cursors+=(--cursor "$file"); done < <(
  { find "$sample" -maxdepth 1 -name '*.cur' | LC_ALL=C sort | head -n 2
    find "$sample" -maxdepth 1 -name '*.ani' | LC_ALL=C sort | head -n 1
    find "$sample" -maxdepth 1 \( -name '*.cur' -o -name '*.ani' \) | LC_ALL=C sort
  } | awk '!seen[$0]++' | head -n 3)
[ ${#cursors[@]} -eq 6 ] || { echo "FAIL: fewer than three cursor files in $sample"; exit 1; }
"$pointwright" build --title "Test Library" --subtitle "Three cursors" "${cursors[@]}" -o "$out/plain.exe"
# The same packed by zopfli (--best): the installer's inflate reads its stream as well.
"$pointwright" build --title "Test Library" --subtitle "Three cursors" "${cursors[@]}" -o "$out/best.exe" --best
printf '#ifdef german\r\nNur auf Deutsch: bitte lesen.\r\n#endif\r\n' >"$out/german-information.txt"
"$pointwright" build --title "Test Library" --information "$out/german-information.txt" \
  "${cursors[@]}" -o "$out/german.exe"

# The tour of every page (fernhold-driver tour): texts without language sections, so that
# they show in every language, long enough to scroll; websites of the three kinds the
# completion page tells apart.
for kind in Information Licence; do
  for line in $(seq 1 40); do printf '%s line %d\r\n' "$kind" "$line"; done >"$out/tour-$kind.txt"
done
"$pointwright" build --title "Tour Library" --website "https://example.org/fernhold" \
  --information "$out/tour-Information.txt" --licence "$out/tour-Licence.txt" "${cursors[@]}" -o "$out/texts.exe"
"$pointwright" build --title "Tour Library" --website "www.example.org/cursors" \
  --information "$out/tour-Information.txt" "${cursors[@]}" -o "$out/info.exe"
"$pointwright" build --title "Tour Library" --website 'C:\windows\system32\winver.exe' \
  --licence "$out/tour-Licence.txt" "${cursors[@]}" -o "$out/agreement.exe"
# A licence of one line of 200 KB, which kept the agreement page from showing for minutes.
awk 'BEGIN { for (i = 0; i < 20000; i++) printf "licence %04d ", i; printf "\r\n" }' >"$out/long-line.txt"
"$pointwright" build --title "Long Line" --licence "$out/long-line.txt" "${cursors[@]}" -o "$out/long-line.exe"

# Broken installers, as an interrupted download or a bad copy leaves them.
size=$(stat -c %s "$out/plain.exe")
head -c $((76804 + (size - 76804) / 2)) "$out/plain.exe" >"$out/cut-inside.exe"
head -c 76804 "$out/plain.exe" >"$out/cut-after-size.exe"
cp "$out/plain.exe" "$out/damaged.exe"
at=$((76810 + (size - 76810) / 2))
byte=$(od -An -tu1 -j "$at" -N1 "$out/plain.exe" | tr -d ' ')
printf "$(printf '\\%03o' $((byte ^ 0x55)))" | dd of="$out/damaged.exe" bs=1 seek="$at" conv=notrunc status=none
ls -l "$out"
