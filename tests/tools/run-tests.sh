#!/usr/bin/env bash
# Runs the tests of a build folder on a virtual display of this run's own,
# with this run's own JACK server name (and, as root, a /dev/shm of its own);
# at the end nothing of the run's servers is left. So two runs on one machine
# do not meet. Each test has its own timeout (a few times its usual length);
# ctest's --timeout below is only for a test that names none.
# Usage: run-tests.sh <build folder> [ctest arguments...]
set -euo pipefail

# As root, the run has a /dev/shm of its own (a mount namespace with a fresh
# tmpfs there), where JACK keeps its registry, sockets, semaphores and shared
# memory: a client's socket there is named by the client alone, so clients
# of one name in two runs would meet even on servers of other names. All of
# it goes when the run ends.
if [ -z "${VELMOOR_TEST_OWN_SHM:-}" ] && [ "$(id -u)" -eq 0 ] &&
  unshare --mount --propagation private true 2>/dev/null; then
  export VELMOOR_TEST_OWN_SHM=1
  exec unshare --mount --propagation private bash -c \
    'mount -t tmpfs -o mode=1777 velmoor-test-shm /dev/shm || echo "no /dev/shm of its own for this run" >&2
     exec bash "$@"' bash "$0" "$@"
fi

top=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
shift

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
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 60 "$@"
