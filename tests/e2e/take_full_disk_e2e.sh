#!/usr/bin/env bash
# A take on a small file system that fills during the run: a clear line on
# the console and on the control screen, the run goes on, and at the stop
# both headers declare exactly the whole frames that reached the disk; no
# "take closed" line, but one that says what was kept. The control screen's
# line stays until the next run starts.
set -euo pipefail
app_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tools/program-run.sh"
. "$here/take-check.sh"
cp -r "$app_dir" "$work/Velmoor"
fresh_home
mkdir -p "$desk"
if ! mount -t tmpfs -o size=2m velmoor-full-desk "$desk" 2>/dev/null; then
  echo "SKIP: no small file system can be mounted here (needs root)"
  exit 77
fi
trap 'umount "$desk" 2>/dev/null || true; cleanup' EXIT

# Pixels of the recording-problem colour in the control window's line for it.
problem_pixels() {
  import -window "$control" "$work/control.png"
  convert "$work/control.png" -crop 590x24+5+164 +repage -depth 8 txt:- |
    sed -n 's/^[0-9]*,[0-9]*: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' |
    awk '$1 > 150 && $2 < 70 && $3 < 100 { n++ } END { print n + 0 }'
}

start_program
find_windows
press r
press space
wait_for_text_in out.txt "_mainplus: recording to "
take=$(find "$desk" -maxdepth 1 -name 'velmoor-take-*.wav' ! -name '*-dry.wav' | head -n 1)
dry=${take%.wav}-dry.wav
# 2 MB hold about 4 s of the take's 12 bytes a frame.
wait_for_text_in err.txt "_mainplus: recording stopped: "
sleep 1
process_runs "$program_pid" || fail "the program ended when the disk filled"
[ "$(problem_pixels)" -gt 20 ] || fail "the control screen does not show the recording problem"
press space
wait_for_text_in err.txt "_mainplus: take kept in part: $take ("
! grep -q "take closed" "$work/out.txt" || fail "a take cut short by a full disk was called closed"
for file in "$take:2" "$dry:1"; do
  expect_exact_header "${file%:*}" "${file##*:}"
  [ "$frames" -gt 44100 ] || fail "only $frames frames of $(basename "${file%:*}") were kept"
done
[ "$(problem_pixels)" -gt 20 ] || fail "the recording problem left the control screen before the next run"
# The next run (not armed) clears it, once the stop's reset has run.
sleep 1
press space
sleep 1
[ "$(problem_pixels)" -eq 0 ] || fail "the recording problem is still shown in the next run"
press space
press Escape
expect_exit_status 0 10
echo "a full disk: ok (kept $(grep -o 'take kept in part: .*' "$work/err.txt"))"
