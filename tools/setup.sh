#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine (run as root).
# Safe to run again: each step checks whether its result is already there.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tools/cache-folder.sh"
mkdir -p "$cache"

packages=(
  build-essential cmake pkg-config git ca-certificates dpkg-dev
  libglfw3-dev libglew-dev libgl1-mesa-dev libgl1-mesa-dri
  libfreetype-dev libfreeimage-dev
  librtaudio-dev libjack-jackd2-dev jackd2
  fonts-adf-accanthis
  xvfb xauth xdotool x11-utils imagemagick xdg-utils
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
  puredata-core puredata-extra libgtest-dev
)

missing=()
# The machine's own Node.js brings npm; Debian's npm conflicts with it.
command -v npm >/dev/null 2>&1 || packages+=(npm)
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# deb-src entries come from the machine's own source list, so no host is named here.
need_src=0
if [ ! -d "$cache/puredata" ]; then need_src=1; fi
if [ $need_src = 1 ] && ! grep -rqs '^Types: deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > /etc/apt/sources.list.d/debian-src.sources
  elif [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > /etc/apt/sources.list.d/debian-src.list
  fi
fi

if [ ${#missing[@]} -gt 0 ] || [ $need_src = 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  # One call: installed apart, jackd2 and librtaudio-dev remove each other.
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ $need_src = 1 ]; then
  tmp=$(mktemp -d "$cache/src.XXXXXX")
  (cd "$tmp" && apt-get source -q puredata)
  dir=$(find "$tmp" -maxdepth 1 -type d -name 'puredata-*' | head -n 1)
  [ -n "$dir" ] || { echo "setup: puredata source did not unpack" >&2; exit 1; }
  mv "$dir" "$cache/puredata"
  rm -rf "$tmp"
fi

font="$cache/fonts/SourceSansPro-Regular.ttf"
if [ ! -f "$font" ]; then
  mkdir -p "$cache/fonts"
  tmp=$(mktemp -d "$cache/npm.XXXXXX")
  (cd "$tmp" && npm pack --silent source-sans-pro@3.6.0 >/dev/null && tar xzf source-sans-pro-3.6.0.tgz)
  cp "$tmp/package/TTF/SourceSansPro-Regular.ttf" "$font"
  cp "$tmp/package/LICENSE.md" "$cache/fonts/SourceSansPro-LICENSE.md" 2>/dev/null || true
  rm -rf "$tmp"
fi

echo "setup: ready (cache $cache)"
