# Sourced by the end-to-end scripts: a scratch folder for a copy of the
# program, the program started there against a JACK dummy server, its two
# windows found, and everything stopped on exit.
here_tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here_tools/jack-dummy.sh"

work=$(mktemp -d)
program_pid=
cleanup() {
  [ -n "$program_pid" ] && end_process "$program_pid"
  stop_jack_dummy
  rm -rf "$work"
}
trap cleanup EXIT
# Killed (by ctest's timeout, say): the clean-up above still runs.
trap 'exit 143' TERM INT HUP

fail() {
  echo "FAIL: $*" >&2
  echo "--- program output" >&2; cat "$work/out.txt" >&2
  echo "--- program errors" >&2; tail -n 40 "$work/err.txt" >&2
  exit 1
}

# Starts $work/Velmoor/bin/velmoor and sets $windows to its X windows.
start_program() {
  start_jack_dummy 2
  "$work/Velmoor/bin/velmoor" >"$work/out.txt" 2>"$work/err.txt" &
  program_pid=$!
  windows=
  for _ in $(seq 100); do
    windows=$(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null || true)
    [ "$(echo "$windows" | grep -c .)" -ge 2 ] && return 0
    sleep 0.1
  done
  fail "the program did not open its two windows"
}

# Waits for the program to end and fails unless its status is 0.
expect_exit_zero() {
  local status=0
  wait "$program_pid" || status=$?
  program_pid=
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}
