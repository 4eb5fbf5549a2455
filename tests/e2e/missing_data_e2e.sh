#!/usr/bin/env bash
# The real program with its data folder gone: it says what is missing, keeps
# running with both windows, and escape in the score window ends it.
set -euo pipefail
app_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tools/jack-dummy.sh"

work=$(mktemp -d)
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  stop_jack_dummy
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- program errors" >&2; tail -n 40 "$work/err.txt" >&2
  exit 1
}

mkdir -p "$work/Velmoor/bin" "$work/Velmoor/Resources"
cp "$app_dir/bin/velmoor" "$work/Velmoor/bin/"
start_jack_dummy 2
"$work/Velmoor/bin/velmoor" >"$work/out.txt" 2>"$work/err.txt" &
program_pid=$!

for _ in $(seq 100); do
  windows=$(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null || true)
  [ "$(echo "$windows" | grep -c .)" -ge 2 ] && break
  sleep 0.1
done
sleep 2
kill -0 "$program_pid" 2>/dev/null || fail "the program ended without its data folder"

for what in SourceSansPro-Regular.ttf keyboardmc.png _mainplus.pd; do
  grep -q "$what" "$work/err.txt" || fail "no log line names the missing $what"
done

score=
for w in $windows; do
  xwininfo -id "$w" | grep -q 'Width: 1280' && score=$w
done
[ -n "$score" ] || fail "no score window"
xdotool windowfocus --sync "$score" key Escape
status=0
for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
wait "$program_pid" || status=$?
program_pid=
[ "$status" -eq 0 ] || fail "escape in the score window ended the program with status $status"
grep -q "spy: \|TO_PD" "$work/out.txt" && fail "escape in the score window sent a message"
echo "missing data folder: ok"
