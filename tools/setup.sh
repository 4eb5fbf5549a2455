#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine.
# Only installing a missing Debian package (and adding the deb-src entries
# apt-get source needs) takes root: run it once as root for those, then as
# yourself; the Pd source and the font then go to your own cache folder.
# Safe to run again: each step checks whether its result is already there,
# and apt is not touched when nothing is missing.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tools/cache-folder.sh"
mkdir -p "$cache" 2>/dev/null || {
  echo "setup: cannot write the cache folder $cache: set HOME to your own home, or VELMOOR_CACHE to a folder of yours" >&2
  exit 1
}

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

need_src=0
[ -d "$cache/puredata" ] || need_src=1
# apt-get source reads the source index that apt-get update keeps; reading
# it takes no lock and no root.
source_index=0
if [ $need_src = 1 ]; then
  records=$(apt-cache showsrc puredata 2>/dev/null || true)
  if grep -q '^Package: puredata$' <<<"$records"; then source_index=1; fi
fi

if [ "$(id -u)" -ne 0 ]; then
  reason=
  if [ ${#missing[@]} -gt 0 ]; then reason="installing the Debian packages ${missing[*]}"; fi
  if [ $need_src = 1 ] && [ $source_index = 0 ]; then
    reason="${reason:+$reason and }adding the deb-src entries that apt-get source puredata reads"
  fi
  if [ -n "$reason" ]; then
    echo "setup: $reason needs root: run 'bash tools/setup.sh' once as root (or with sudo), then again as yourself" >&2
    exit 1
  fi
else
  # deb-src entries come from the machine's own source list, so no host is named here.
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
fi

if [ $need_src = 1 ]; then
  tmp=$(mktemp -d "$cache/src.XXXXXX")
  if ! (cd "$tmp" && apt-get source -q puredata); then
    rm -rf "$tmp"
    echo "setup: apt-get source puredata failed (an old source index? run 'apt-get update' as root)" >&2
    exit 1
  fi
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
