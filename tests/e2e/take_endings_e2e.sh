#!/usr/bin/env bash
# Every way a recorded run of the real program can end leaves a take whose
# two files' headers declare exactly the frames on disk, as long as the run:
# a stop, escape in either window, SIGTERM, SIGINT and SIGHUP (the status
# the signal gives), either window closed, the JACK server gone; and a
# SIGKILL leaves headers that the next start mends, one line per file. The
# Desktop folder is given relative, under a name that starts with '-'.
set -euo pipefail
app_dir=$1 close_window=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tools/program-run.sh"
. "$here/take-check.sh"
cp -r "$app_dir" "$work/Velmoor"

expect_take_closed_line() {
  grep -qxF "_mainplus: take closed: $take and $dry" "$work/out.txt" || fail "no line for the closed take ($1)"
  [ "$(grep -c "take closed" "$work/out.txt")" = 1 ] || fail "not one take-closed line ($1)"
}

for ending in stop escape-control escape-score TERM INT HUP close-control close-score server-gone; do
  fresh_home
  start_program
  find_windows
  record_for 2
  run=$(seconds_since "$recording_since")
  case $ending in
    stop)
      press space
      wait_for_text_in out.txt "_mainplus: take closed: "
      run_status=0
      press Escape ;;
    escape-control) press Escape; run_status=0 ;;
    escape-score) xdotool windowfocus --sync "$score" key Escape; run_status=0 ;;
    TERM) kill -TERM "$program_pid"; run_status=143 ;;
    INT) kill -INT "$program_pid"; run_status=130 ;;
    HUP) kill -HUP "$program_pid"; run_status=129 ;;
    close-control) "$close_window" "$control"; run_status=0 ;;
    close-score) "$close_window" "$score"; run_status=0 ;;
    server-gone)
      kill -KILL "$jack_pid"
      wait "$jack_pid" 2>/dev/null || true
      jack_pid=
      wait_for_text_in err.txt "the audio server went away"
      xdotool windowfocus --sync "$score" key Escape
      run_status=0 ;;
  esac
  expect_exit_status "$run_status" 10
  expect_take_closed_line "$ending"
  expect_take "$run"
  stop_jack_dummy
  echo "$ending: ok ($frames frames, a run of $run s)"
done

# SIGKILL: no header is finished; the next start mends both, and only them.
fresh_home
start_program
find_windows
record_for 3
kill -KILL "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=
stop_jack_dummy
[ "$(declared_bytes "$take")" = 0 ] && [ "$(declared_bytes "$dry")" = 0 ] ||
  fail "the killed run left finished headers: nothing here shows the mending"
# Files the program must leave alone: another program's WAV with a wrong
# header, and names close to a take's.
for other in velmoor-take-2026-dry.wav velmoor-take-20261231-120000.WAV notes-velmoor-take-20261231-120000.wav; do
  cp "$take" "$desk/$other"
done
sums_before=$(cd "$desk" && md5sum velmoor-take-2026-dry.wav velmoor-take-20261231-120000.WAV notes-velmoor-take-20261231-120000.wav)
: >"$work/out.txt"
start_program
find_windows
wait_for_text_in out.txt "_mainplus: take mended: $dry "
wait_for_text_in out.txt "_mainplus: take mended: $take "
[ "$(grep -c "take mended" "$work/out.txt")" = 2 ] || fail "not one mended line for each of the take's files"
[ "$(cd "$desk" && md5sum velmoor-take-2026-dry.wav velmoor-take-20261231-120000.WAV notes-velmoor-take-20261231-120000.wav)" = "$sums_before" ] ||
  fail "the start touched files that are not the program's takes"
# Each writer had put its own part on disk when the kill came.
for file in "$take:2" "$dry:1"; do
  expect_exact_header "${file%:*}" "${file##*:}"
  [ "$frames" -ge $((2 * 44100)) ] || fail "only $frames frames were kept of a killed 3 s take"
done
press Escape
expect_exit_status 0 10
echo "KILL, then a start: ok ($frames frames mended)"
