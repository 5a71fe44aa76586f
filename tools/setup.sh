#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine, as root.
# Safe to run again: packages already present are skipped, and so are the fetched sources.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/.deps"

packages=(
  g++-mingw-w64-i686 binutils-mingw-w64-i686 libz-mingw-w64-dev
  wine wine32:i386
  xvfb x11-utils imagemagick jq
  cmake ninja-build g++ clang libclang-rt-14-dev
  doctest-dev zlib1g-dev libpng-dev nlohmann-json3-dev fonts-wine fonts-wqy-microhei
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libdeflate-dev libzopfli-dev osslsigncode openssl man-db
  dpkg-dev ca-certificates locales
)

missing=()
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  missing=(update)
fi
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed' || missing+=("$p")
done

# The stub's inflate is built from zlib's own sources, which come from Debian's source
# packages: that needs a deb-src entry mirroring the machine's binary list.
srclist=/etc/apt/sources.list.d/pointwright-src.sources
if [ ! -f "$srclist" ]; then
  base=$(ls /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -v pointwright-src | head -n 1 || true)
  if [ -n "$base" ]; then
    sed -e 's/^Types:.*/Types: deb-src/' "$base" >"$srclist"
  else
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"${srclist%.sources}.list"
    touch "$srclist"
  fi
  missing+=(update)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  apt-get update -qq
  pkgs=()
  for p in "${missing[@]}"; do [ "$p" = update ] || pkgs+=("$p"); done
  if [ ${#pkgs[@]} -gt 0 ]; then
    apt-get install -y -qq --no-install-recommends "${pkgs[@]}" >/dev/null
  fi
fi

# The Wine tests run the installer in each of its languages. Wine takes the character set of
# Linux file names from the locale, so without the locale generated a folder named in
# Russian or Chinese could not be created at all. Japanese runs the installer in a double-byte
# ANSI code page (932); the Chinese font covers kana too.
wanted_locales=(en_US fr_FR de_CH nl_BE ru_RU zh_CN hr_HR es_ES ja_JP)
generate=()
for l in "${wanted_locales[@]}"; do
  locale -a 2>/dev/null | grep -qix "$l.utf8" || generate+=("$l")
done
if [ ${#generate[@]} -gt 0 ]; then
  echo "setup: generating locales ${generate[*]}"
  for l in "${generate[@]}"; do
    grep -qx "$l.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null || echo "$l.UTF-8 UTF-8" >>/etc/locale.gen
  done
  locale-gen >/dev/null
fi

# Unpacks a Debian source package's upstream tarball into .deps/PACKAGE, unless FILE is there.
fetch_source() {  # SOURCE-PACKAGE FILE
  local package=$1 check=$2 dir=$deps/$1
  [ -f "$dir/$check" ] && return 0
  echo "setup: fetching $package sources"
  rm -rf "${deps:?}/$package" "$dir-download"
  mkdir -p "$dir-download"
  # A security mirror may list a newer source than it serves: try each listed version.
  local got= v
  for v in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -ru); do
    if (cd "$dir-download" &&
        apt-get source --download-only -qq "$package=$v" >/dev/null 2>&1); then
      got=$v; break
    fi
    rm -f "$dir-download"/*
  done
  [ -n "$got" ] || { echo "setup: could not fetch $package's source package" >&2; exit 1; }
  local tarball
  tarball=$(ls "$dir-download/${package}_"*.orig.tar.* | head -n 1)
  mkdir -p "$dir"
  tar -xf "$tarball" -C "$dir" --strip-components=1
  rm -rf "$dir-download"
}

# The stub's inflate is built from zlib's sources. pointwright.exe packs with the same
# libdeflate and zopfli as the native pointwright, built from theirs (Debian has them for
# the native build alone), so that both make the same bytes. Debian's own patches to these
# two touch only other platforms and zopflipng, so the upstream tarballs are what Debian builds.
fetch_source zlib inflate.c
fetch_source libdeflate lib/deflate_compress.c
fetch_source zopfli src/zopfli/deflate.c
echo "setup: done"
