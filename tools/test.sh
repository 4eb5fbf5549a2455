#!/usr/bin/env bash
# Builds the program and its tests and runs them on a display and a JACK
# server name of this run's own (tests/tools/run-tests.sh). Arguments go to
# ctest (-R pattern ...).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/build.sh"
exec bash "$top/tests/tools/run-tests.sh" "$top/build" "$@"
