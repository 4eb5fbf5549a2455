#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs them; any report fails its test. Leaks that are not
# ours are named in tests/sanitizer/lsan.supp, undefined behaviour in the Pd
# engine that is not ours in tests/sanitizer/ubsan.supp; the checks stay on.
# Arguments go to ctest (-R pattern ...). Without a display the tests get a
# virtual one of their own.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/setup.sh"
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
build="$top/build-asan"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMOOR_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$jobs"

if [ -z "${DISPLAY:-}" ]; then
  . "$top/tools/xvfb.sh"
  start_xvfb
  trap stop_xvfb EXIT
fi

. "$top/tests/tools/jack-dummy.sh"
clear_stale_jack

rules="$top/tests/sanitizer"
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$rules/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$rules/ubsan.supp"
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 900 "$@"
