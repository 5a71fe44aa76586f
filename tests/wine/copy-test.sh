#!/usr/bin/env bash
# Installs through the wizard into chosen folders and checks the files from outside:
#   copy-test.sh BUILD DRIVER POINTWRIGHT PLAIN SCENARIO
# PLAIN is an installer of three cursors; SCENARIO is one of
#   twice        two installations into one folder: numbered copies, the first files untouched
#   same-names   two entries of one name: "name.cur" and "name (2).cur"
#   full-disk    a folder on a tiny tmpfs (drive T:): the error page, no partial file, the earlier files
#                intact, and "< Try Again" back to the folder page with the path as left
#   read-only    a folder on a read-only mount (drive R:): the error page and nothing written
#   folder-named-like-file
#                a folder named like a target file: the error page, the files before it kept
#   long-path    a folder whose path leaves no room for the file names: the folder is made, no
#                file is written, the error page
#   try-again    a folder named like the second file stops the copy; "< Try Again", the obstacle
#                gone, then a whole copy into the same folder: a numbered copy of the first file
#   responsive   300 cursors, two of their names taken: the page answers every message within
#                200 ms, the bar stands only at the positions of 300 files and ends at 99, the
#                label shows the plain names while the numbered files are written
#   program-names
#                folders named "notepad" and "winecfg", typed relative (to the installer's folder)
#                and absolute: the copy page shows the full path, Finish opens the folder and no
#                such program starts
#   long-title   a title of 300 characters: the default folder the page shows is the one made,
#                and every file fits in it
#   double-byte  (run under ja_JP) a library in code page 932 whose names and title hold
#                characters with a second byte 0x5C or 0x7C: the default folder and the files
#                carry the names the author gave, read back from the Linux side
#   double-byte-numbered
#                (run under ja_JP) a cursor named 矢印(2) installed twice into one folder: the
#                second copy's name drops the whole character before "(", read back from Linux
#   network-share
#                a share of the prefix's network (\\fileserver\home, a link in its dosdevices/unc):
#                a destination typed on it, and the default one with the Documents folder
#                redirected to the share, each with every file installed (the redirection is
#                put back at the end)
# Scenarios that mount file systems need root; without the right to mount they fail.
set -uo pipefail

build=$1 driver=$2 pointwright=$3 plain=$4 scenario=$5 locale=${6:-en_US.UTF-8}
here=$(cd "$(dirname "$0")" && pwd)
env="$here/wine-env.sh"
work="$build/wine/copy-test/$scenario"
fail() { echo "FAIL: $*"; exit 1; }

mounted=()
share_link= documents_cached=
explorer='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer'
cleanup() {
  [ -z "$mapped_letter" ] || "$env" "$build" unmap-drive "$mapped_letter" >/dev/null 2>&1
  for point in "${mounted[@]}"; do umount "$point" 2>/dev/null; done
  if [ -n "$documents_cached" ]; then
    "$env" "$build" run reg add "$explorer\User Shell Folders" /v Personal /t REG_EXPAND_SZ \
      /d '%USERPROFILE%\Documents' /f >/dev/null 2>&1
    "$env" "$build" run reg add "$explorer\Shell Folders" /v Personal /d "$documents_cached" /f \
      >/dev/null 2>&1
  fi
  [ -z "$share_link" ] || rm -f "$share_link"
}
trap cleanup EXIT
for point in "$work"/*/; do umount "$point" 2>/dev/null; done
rm -rf "$work"
mkdir -p "$work/expected"
"$pointwright" extract "$plain" "$work/expected" >/dev/null || fail "pointwright extract failed"
# The package's order: the installer writes the entries in this order.
mapfile -t order < <("$pointwright" inspect "$plain" | sed -n 's/^ *\(static\|animated\) .* bytes  //p')
[ ${#order[@]} = 3 ] || fail "expected three cursors in $plain, found ${#order[@]}"
file_of() { # name of entry $1 with its extension, as extracted
  local kind
  kind=$("$pointwright" inspect "$plain" | sed -n "s/^ *\(static\|animated\) .* bytes  $1\$/\1/p")
  [ "$kind" = animated ] && echo "$1.ani" || echo "$1.cur"
}

# A mounted file system is a drive of its own in the prefix, as a user's would be.
mapped_root= mapped_letter=
map_drive() { # map_drive LETTER FOLDER
  "$env" "$build" map-drive "$1" "$2" >/dev/null || fail "cannot map drive $1: to $2"
  mapped_letter=$1 mapped_root=$2
}
windows_path() {
  local p=$1
  if [ -n "$mapped_root" ] && [ "${p#"$mapped_root"}" != "$p" ]; then
    p=${p#"$mapped_root"}
    echo "${mapped_letter^^}:${p//\//\\}"
  else
    echo "Z:${p//\//\\}"
  fi
}

# install INSTALLER FOLDER STEPS...: the wizard from the welcome page to the folder page, with
# FOLDER typed in, then STEPS.
install() {
  local installer=$1 folder=$2
  shift 2
  "$env" "$build" run --locale "$locale" "$driver" steps "$installer" "MAINDLG>1" \
    "CHOOSEFOLDER>10014=$(windows_path "$folder"),1" "COPYPROGRESS>" "$@" >>"$work/driver.log" 2>&1
  local status=$?
  cat "$work/driver.log"; : >"$work/driver.log"
  return $status
}

listing() { (cd "$1" && find . -mindepth 1 -printf '%P %y\n' | LC_ALL=C sort); }

same_bytes() { cmp -s "$1" "$2" || fail "$2 differs from $1"; }

mount_tmpfs() { # mount_tmpfs POINT SIZE
  mkdir -p "$1"
  mount -t tmpfs -o "size=$2" tmpfs "$1" || fail "cannot mount a tmpfs at $1 (the scenario needs root)"
  mounted+=("$1")
}

case $scenario in
twice)
  dest="$work/dest"
  install "$plain" "$dest" "INSTALLDONE>2" exit || fail "the first installation failed"
  for name in "${order[@]}"; do same_bytes "$work/expected/$(file_of "$name")" "$dest/$(file_of "$name")"; done
  (cd "$dest" && stat -c '%n %s %Y' * && sha256sum *) >"$work/first"
  sleep 1
  install "$plain" "$dest" "INSTALLDONE>2" exit || fail "the second installation failed"
  for name in "${order[@]}"; do
    file=$(file_of "$name")
    same_bytes "$work/expected/$file" "$dest/${file%.*} (2).${file##*.}"
  done
  (cd "$dest" && stat -c '%n %s %Y' $(cut -d' ' -f1 "$work/first" | head -n 3) &&
     sha256sum $(cut -d' ' -f1 "$work/first" | head -n 3)) >"$work/after"
  diff -u "$work/first" "$work/after" || fail "the second run changed files of the first"
  [ "$(ls "$dest" | wc -l)" = 6 ] || { ls -l "$dest"; fail "expected six files"; }
  ;;
same-names)
  dest="$work/dest"
  mkdir -p "$work/a" "$work/b"
  first="$work/expected/$(file_of "${order[0]}")" second="$work/expected/$(file_of "${order[1]}")"
  cp "$first" "$work/a/twin.cur"
  cp "$second" "$work/b/twin.cur"
  "$pointwright" build --title "Twins" --cursor "$work/a/twin.cur" --cursor "$work/b/twin.cur" \
    -o "$work/twins.exe" || fail "pointwright build failed"
  install "$work/twins.exe" "$dest" "INSTALLDONE>2" exit || fail "the installation failed"
  same_bytes "$first" "$dest/twin.cur"
  same_bytes "$second" "$dest/twin (2).cur"
  [ "$(listing "$dest")" = "$(printf 'twin (2).cur f\ntwin.cur f')" ] || { listing "$dest"; fail "unexpected files"; }
  ;;
full-disk)
  # Room for the first two cursors (one and two 4 KiB pages) but not for the third.
  mount_tmpfs "$work/full" 16k
  map_drive t "$work/full"
  dest="$work/full/dest"
  install "$plain" "$dest" "INSTALLERROR>3" "CHOOSEFOLDER>10014?$(windows_path "$dest"),2" exit \
    || fail "the installation did not end on the error page and back on the folder page"
  df -k "$work/full" | tail -n 1
  for name in "${order[@]:0:2}"; do same_bytes "$work/expected/$(file_of "$name")" "$dest/$(file_of "$name")"; done
  [ "$(ls "$dest" | wc -l)" = 2 ] || { ls -l "$dest"; fail "a partial file was left"; }
  ;;
read-only)
  mount_tmpfs "$work/ro" 64k
  mkdir -p "$work/ro/dest"
  mount -o remount,ro "$work/ro" || fail "cannot make the tmpfs read-only"
  map_drive r "$work/ro"
  dest="$work/ro/dest"
  install "$plain" "$dest" "INSTALLERROR>2" exit || fail "the installation did not end on the error page"
  [ -z "$(ls -A "$dest")" ] || { ls -l "$dest"; fail "something was written"; }
  ;;
folder-named-like-file)
  dest="$work/dest"
  blocked=$(file_of "${order[1]}")
  mkdir -p "$dest/$blocked"
  install "$plain" "$dest" "INSTALLERROR>2" exit || fail "the installation did not end on the error page"
  same_bytes "$work/expected/$(file_of "${order[0]}")" "$dest/$(file_of "${order[0]}")"
  expected=$(printf '%s f\n%s d' "$(file_of "${order[0]}")" "$blocked" | LC_ALL=C sort)
  [ "$(listing "$dest")" = "$expected" ] || { listing "$dest"; fail "unexpected files"; }
  ;;
long-path)
  # 250 characters of Windows path: room for the folder, none for "\arrow-mono.cur" within
  # the 259 that the file functions take.
  base="$work/long"
  prefix=$(windows_path "$base")
  pad=$((250 - ${#prefix} - 1))
  dest="$base/$(printf 'd%.0s' $(seq "$pad"))"
  [ ${#dest} -gt 0 ] && [ "$(windows_path "$dest" | wc -c)" = 251 ] || fail "cannot build the long path"
  install "$plain" "$dest" "INSTALLERROR>2" exit || fail "the installation did not end on the error page"
  [ -d "$dest" ] || fail "the folder was not made"
  [ -z "$(ls -A "$dest")" ] || { ls -l "$dest"; fail "something was written"; }
  ;;
try-again)
  dest="$work/dest"
  first=$(file_of "${order[0]}") blocked=$(file_of "${order[1]}")
  mkdir -p "$dest/$blocked"
  install "$plain" "$dest" "INSTALLERROR>3" \
    "CHOOSEFOLDER>10014?$(windows_path "$dest"),rmdir:$(windows_path "$dest/$blocked"),1" \
    "COPYPROGRESS>" "INSTALLDONE>2" exit \
    || fail "the copy did not fail, go back, and succeed the second time"
  same_bytes "$work/expected/$first" "$dest/$first"
  same_bytes "$work/expected/$first" "$dest/${first%.*} (2).${first##*.}"
  for name in "${order[@]:1}"; do same_bytes "$work/expected/$(file_of "$name")" "$dest/$(file_of "$name")"; done
  [ "$(ls "$dest" | wc -l)" = 4 ] || { ls -l "$dest"; fail "expected four files"; }
  ;;
responsive)
  mkdir -p "$work/cursors"
  mapfile -t sample < <(find "$build/sample" -maxdepth 1 \( -name '*.cur' -o -name '*.ani' \) | LC_ALL=C sort)
  args=()
  for ((i = 1; i <= 300; i++)); do
    file=${sample[$((i % ${#sample[@]}))]}
    name=$(printf 'c%03d.%s' "$i" "${file##*.}")
    cp "$file" "$work/cursors/$name"
    args+=(--cursor "$work/cursors/$name")
  done
  "$pointwright" build --title "Three hundred" "${args[@]}" -o "$work/many.exe" >/dev/null \
    || fail "pointwright build failed"
  dest="$work/dest"
  mkdir -p "$dest"
  taken=(c001 c150)
  for stem in "${taken[@]}"; do
    file=$(cd "$work/cursors" && ls "$stem".*)
    printf 'earlier' >"$dest/$file"
  done
  "$env" "$build" run --locale en_US.UTF-8 "$driver" copywatch "$work/many.exe" "$dest" 300 \
    >"$work/driver.log" 2>&1
  status=$?
  cat "$work/driver.log"
  [ $status = 0 ] || fail "the copy page did not answer in time or its bar went wrong"
  # The label shows what the library calls the cursor, never the numbered name.
  ! grep -q '^label: .* (' "$work/driver.log" || fail "a numbered name was shown"
  grep -q '^label: ' "$work/driver.log" || fail "no label was seen"
  for stem in "${taken[@]}"; do
    file=$(cd "$work/cursors" && ls "$stem".*)
    [ "$(cat "$dest/$file")" = earlier ] || fail "$file was overwritten"
    cmp -s "$work/cursors/$file" "$dest/$stem (2).${file##*.}" || fail "$stem (2) is not the cursor"
  done
  [ "$(ls "$dest" | wc -l)" = 302 ] || fail "expected 302 files, found $(ls "$dest" | wc -l)"
  ;;
program-names)
  # The installer runs from a folder of its own, which a relative folder is made in.
  run="$work/run"
  mkdir -p "$run"
  cp "$plain" "$run/installer.exe"
  before=$(pgrep -f 'notepad\.exe|winecfg\.exe' | tr '\n' ' ')
  for name in notepad winecfg; do
    for form in relative absolute; do
      if [ $form = relative ]; then typed=$name dest="$run/$name"; else dest="$work/abs/$name" typed=$(windows_path "$dest"); fi
      "$env" "$build" run --locale en_US.UTF-8 "$driver" steps "$run/installer.exe" "MAINDLG>1" \
        "CHOOSEFOLDER>10014=$typed,1" "COPYPROGRESS>10018?$(windows_path "$dest")" "INSTALLDONE>2" exit \
        >"$work/driver.log" 2>&1
      status=$?
      cat "$work/driver.log"
      [ $status = 0 ] || fail "$form $name: the installation failed"
      grep -q "^folder window \"$name\"" "$work/driver.log" || fail "$form $name: no folder window opened"
      for stem in "${order[@]}"; do same_bytes "$work/expected/$(file_of "$stem")" "$dest/$(file_of "$stem")"; done
      started=$(pgrep -f 'notepad\.exe|winecfg\.exe' | tr '\n' ' ')
      if [ "$started" != "$before" ]; then
        for pid in $started; do case " $before " in *" $pid "*) ;; *) kill "$pid" 2>/dev/null ;; esac; done
        fail "$form $name: Finish started a program"
      fi
    done
  done
  ;;
long-title)
  title=$(printf 'Long%.0s' $(seq 75))
  "$pointwright" build --title "$title" $(for n in "${order[@]}"; do echo --cursor "$work/expected/$(file_of "$n")"; done) \
    -o "$work/long.exe" >/dev/null || fail "pointwright build failed"
  "$env" "$build" run --locale en_US.UTF-8 "$driver" walk "$work/long.exe" \
    --expect-pages MAINDLG,CHOOSEFOLDER,COPYPROGRESS,INSTALLDONE >"$work/driver.log" 2>&1
  status=$?
  cat "$work/driver.log"
  [ $status = 0 ] || fail "the installation did not end on the completion page"
  destination=$(sed -n 's/^destination: //p' "$work/driver.log" | tail -n 1 | tr -d '\r')
  dest=$("$env" "$build" unix-path "$destination") || fail "cannot map $destination"
  for name in "${order[@]}"; do same_bytes "$work/expected/$(file_of "$name")" "$dest/$(file_of "$name")"; done
  rm -rf "$dest"
  ;;
double-byte)
  # カーソル, ポインタ and 表示 end in 0x5C or hold 0x7C in code page 932; so does the title.
  names=(カーソル ポインタ 表示)
  src="$work/cursors"
  mkdir -p "$src"
  args=()
  for i in 0 1 2; do
    file=$(file_of "${order[$i]}")
    cp "$work/expected/$file" "$src/${names[$i]}.${file##*.}"
    args+=(--cursor "$src/${names[$i]}.${file##*.}")
  done
  title="カーソル集"
  "$pointwright" build --title "$title" --codepage 932 "${args[@]}" -o "$work/japanese.exe" 2>"$work/build.log" >/dev/null \
    || { cat "$work/build.log"; fail "pointwright build failed"; }
  [ ! -s "$work/build.log" ] || { cat "$work/build.log"; fail "pointwright warned about the names"; }
  user=$("$env" "$build" user-folder)
  dest="$user/Documents/My Cursors/$title"
  rm -rf "$dest"
  "$env" "$build" run --locale "$locale" "$driver" steps "$work/japanese.exe" "MAINDLG>1" \
    "CHOOSEFOLDER>10014?%DOCUMENTS%\\My Cursors\\$title,1" "COPYPROGRESS>" "INSTALLDONE>2" exit \
    >"$work/driver.log" 2>&1
  status=$?
  cat "$work/driver.log"
  [ $status = 0 ] || fail "the installation failed"
  [ -d "$dest" ] || { ls "$user/Documents/My Cursors"; fail "no folder named $title"; }
  for i in 0 1 2; do
    file=$(file_of "${order[$i]}")
    same_bytes "$src/${names[$i]}.${file##*.}" "$dest/${names[$i]}.${file##*.}"
  done
  [ "$(ls "$dest" | wc -l)" = 3 ] || { ls "$dest"; fail "expected three files"; }
  rm -rf "$dest"
  ;;
double-byte-numbered)
  # 矢印 is 96 EE 88 F3 in code page 932: cutting one byte before "(" leaves a lone lead byte.
  name="矢印(2)"
  file=$(file_of "${order[0]}")
  src="$work/cursors"
  mkdir -p "$src"
  cp "$work/expected/$file" "$src/$name.${file##*.}"
  "$pointwright" build --title "Numbered" --codepage 932 --cursor "$src/$name.${file##*.}" \
    -o "$work/numbered.exe" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "pointwright build failed"; }
  dest="$work/dest"
  for run in 1 2; do
    install "$work/numbered.exe" "$dest" "INSTALLDONE>2" exit || fail "installation $run failed"
  done
  expected=$(printf '%s f\n%s f' "矢.${file##*.}" "$name.${file##*.}" | LC_ALL=C sort)
  [ "$(listing "$dest")" = "$expected" ] || { listing "$dest" | od -c | head; fail "unexpected names"; }
  same_bytes "$src/$name.${file##*.}" "$dest/矢.${file##*.}"
  ;;
network-share)
  share="$work/share"
  mkdir -p "$share/Documents"
  drive_c=$("$env" "$build" unix-path 'C:\') || fail "cannot find the prefix's drive C:"
  unc="$(dirname "$drive_c")/dosdevices/unc/fileserver"
  mkdir -p "$unc" && ln -sfn "$share" "$unc/home" || fail "cannot make the share"
  share_link="$unc/home"
  # share_install DESTINATION_CHECK FOLDER: FOLDER (Linux) must receive every file.
  share_install() {
    "$env" "$build" run --locale en_US.UTF-8 "$driver" steps "$plain" "MAINDLG>1" \
      "CHOOSEFOLDER>10014$1,1" "COPYPROGRESS>" "INSTALLDONE>2" exit >"$work/driver.log" 2>&1
    local status=$?
    cat "$work/driver.log"
    [ $status = 0 ] || fail "the installation into ${1:1} failed"
    for name in "${order[@]}"; do same_bytes "$work/expected/$(file_of "$name")" "$2/$(file_of "$name")"; done
    [ "$(ls "$2" | wc -l)" = 3 ] || { ls -l "$2"; fail "expected three files in $2"; }
  }
  share_install '=\\fileserver\home\Cursors\Sample' "$share/Cursors/Sample"
  # Documents redirected to the share, as companies do: the default destination lies on it.
  # Windows keeps the resolved folder in "Shell Folders" too; both are put back at the end.
  documents_cached=$("$env" "$build" run reg query "$explorer\Shell Folders" /v Personal 2>/dev/null |
    sed -n 's/^ *Personal *REG_SZ *//p' | tr -d '\r')
  [ -n "$documents_cached" ] || fail "cannot read where Documents is"
  "$env" "$build" run reg add "$explorer\User Shell Folders" /v Personal /t REG_EXPAND_SZ \
    /d '\\fileserver\home\Documents' /f >/dev/null 2>&1 || fail "cannot redirect Documents"
  share_install '?\\fileserver\home\Documents\My Cursors\Test Library' \
    "$share/Documents/My Cursors/Test Library"
  ;;
*)
  echo "unknown scenario $scenario"; exit 2 ;;
esac
echo "ok: $scenario"
