#!/usr/bin/env bash
# Builds the program and its tests and runs them on a virtual display of
# this run's own, with this run's own JACK server name; at the end nothing
# of the run's servers is left. So two runs on one machine do not meet.
# Each test has its own timeout (a few times its usual length); ctest's
# --timeout below is only for a test that names none.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/build.sh"

. "$top/tools/xvfb.sh"
. "$top/tests/tools/jack-dummy.sh"
finish() {
  stop_xvfb
  jack_run_end
}
trap finish EXIT
trap 'exit 143' TERM INT HUP
jack_run_begin
start_xvfb

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
cd "$top/build"
ctest --output-on-failure -j "$jobs" --timeout 60 "$@"
