#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs them; any report fails its test. Leaks that are not
# ours are named in tests/sanitizer/lsan.supp, undefined behaviour in the Pd
# engine that is not ours in tests/sanitizer/ubsan.supp; the checks stay on.
# Arguments go to ctest (-R pattern ...). The run is isolated as the plain
# one is (tests/tools/run-tests.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/setup.sh"
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
build="$top/build-asan"
# The set-up's cache folder, given each time: a build folder configured
# by another user (or with another HOME) would keep that one's.
. "$top/tools/cache-folder.sh"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMOOR_SANITIZE=ON \
  -DVELMOOR_CACHE="$cache" -DPD_SOURCE_DIR="$cache/puredata" >/dev/null
cmake --build "$build" -j "$jobs"

rules="$top/tests/sanitizer"
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$rules/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$rules/ubsan.supp"
exec bash "$top/tests/tools/run-tests.sh" "$build" "$@"
