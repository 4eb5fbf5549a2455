#!/usr/bin/env bash
# Builds the program and its tests and runs them. Without a display the
# tests get a virtual one of their own.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/build.sh"

if [ -z "${DISPLAY:-}" ]; then
  display=:98
  Xvfb $display -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null || true' EXIT
  export DISPLAY=$display
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
cd "$top/build"
ctest --output-on-failure -j "$jobs" --timeout 600
