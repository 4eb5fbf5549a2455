#!/usr/bin/env bash
# Set-up (skipped when already done), then configure and build into build/:
# everything, or only the targets named as arguments.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/setup.sh"
jobs=$(nproc)
[ "$jobs" -gt 12 ] && jobs=12
# The set-up's cache folder, given each time: a build folder configured
# by another user (or with another HOME) would keep that one's.
. "$top/tools/cache-folder.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMOOR_CACHE="$cache" -DPD_SOURCE_DIR="$cache/puredata" >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$top/build" -j "$jobs" "${targets[@]}"
