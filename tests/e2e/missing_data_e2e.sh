#!/usr/bin/env bash
# The real program with its data folder gone: it says what is missing, keeps
# running with both windows, and escape in the score window ends it.
set -euo pipefail
app_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tools/program-run.sh"

mkdir -p "$work/Velmoor/bin" "$work/Velmoor/Resources"
cp "$app_dir/bin/velmoor" "$work/Velmoor/bin/"
start_program

for what in SourceSansPro-Regular.ttf keyboardmc.png _mainplus.pd; do
  wait_for_text_in err.txt "$what"
done
process_runs "$program_pid" || fail "the program ended without its data folder"

score=$(window_of_width 1280)
[ -n "$score" ] || fail "no score window"
xdotool windowfocus --sync "$score" key Escape
expect_exit_zero
grep -q "spy: \|TO_PD" "$work/out.txt" && fail "escape in the score window sent a message"
echo "missing data folder: ok"
