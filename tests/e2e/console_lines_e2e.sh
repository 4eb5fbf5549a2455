#!/usr/bin/env bash
# The engine's console lines in the real program: its "error:" lines go to
# standard error and nowhere else, and a line printed from a clock (inside
# the audio callback) still reaches standard output, written by the main
# thread.
set -euo pipefail
# Arguments: the built program folder (build/Velmoor), tests/patches.
. "$(dirname "$0")/../tools/program-run.sh"
cp -r "$1" "$work/Velmoor"
rm -rf "$work/Velmoor/Resources/data/pd"
cp -r "$2/console/pd" "$work/Velmoor/Resources/data/pd"
start_program
control=$(window_of_width 850)
[ -n "$control" ] || fail "no control window"
xdotool windowfocus --sync "$control" key space
wait_for_line_in out.txt "console: from a clock"
wait_for_text_in err.txt "error: "
grep -q "bogus" "$work/err.txt" || fail "the engine's error line does not name what it refused"
! grep -q "error" "$work/out.txt" || fail "an error line went to standard output"
xdotool windowfocus --sync "$control" key Escape
expect_exit_zero
echo "console lines: ok"
