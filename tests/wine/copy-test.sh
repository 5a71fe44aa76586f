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
# Scenarios that mount file systems need root; without the right to mount they are skipped
# (exit 77).
set -uo pipefail

build=$1 driver=$2 pointwright=$3 plain=$4 scenario=$5
here=$(cd "$(dirname "$0")" && pwd)
env="$here/wine-env.sh"
work="$build/wine/copy-test/$scenario"
fail() { echo "FAIL: $*"; exit 1; }

mounted=()
cleanup() {
  [ -z "$mapped_letter" ] || "$env" "$build" unmap-drive "$mapped_letter" >/dev/null 2>&1
  for point in "${mounted[@]}"; do umount "$point" 2>/dev/null; done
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
  "$env" "$build" run --locale en_US.UTF-8 "$driver" steps "$installer" "MAINDLG>1" \
    "CHOOSEFOLDER>10014=$(windows_path "$folder"),1" "COPYPROGRESS>" "$@" >>"$work/driver.log" 2>&1
  local status=$?
  cat "$work/driver.log"; : >"$work/driver.log"
  return $status
}

listing() { (cd "$1" && find . -mindepth 1 -printf '%P %y\n' | LC_ALL=C sort); }

same_bytes() { cmp -s "$1" "$2" || fail "$2 differs from $1"; }

mount_tmpfs() { # mount_tmpfs POINT SIZE
  mkdir -p "$1"
  mount -t tmpfs -o "size=$2" tmpfs "$1" 2>/dev/null || { echo "SKIP: cannot mount a tmpfs here"; exit 77; }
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
*)
  echo "unknown scenario $scenario"; exit 2 ;;
esac
echo "ok: $scenario"
