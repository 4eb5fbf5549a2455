#!/usr/bin/env bash
# Builds the program and its tests and runs them. Without a display the
# tests get a virtual one of their own.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/build.sh"

if [ -z "${DISPLAY:-}" ]; then
  . "$top/tools/xvfb.sh"
  start_xvfb
  trap stop_xvfb EXIT
fi

# Servers of earlier runs on this machine may have left JACK's registry full.
. "$top/tests/tools/jack-dummy.sh"
clear_stale_jack

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
cd "$top/build"
ctest --output-on-failure -j "$jobs" --timeout 600
