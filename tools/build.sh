#!/usr/bin/env bash
# Set-up (skipped when already done), then configure and build into build/:
# everything, or only the targets named as arguments.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/setup.sh"
jobs=$(nproc)
[ "$jobs" -gt 12 ] && jobs=12
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$top/build" -j "$jobs" "${targets[@]}"
