#!/usr/bin/env bash
# A recorded run's stop and reset on a slow disk (every write to the take
# slowed, as on a slow USB stick, by a preloaded write()): the audio
# callback is never kept from running for longer than one buffer (46.4 ms),
# so no gap between two callbacks reaches two buffers (92.8 ms); a stop that
# waited for the take's writers with the engine's lock held gave gaps of
# several hundred ms. The take still closes complete.
set -euo pipefail
app_dir=$1 slow_writes=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tools/program-run.sh"
. "$here/take-check.sh"
cp -r "$app_dir" "$work/Velmoor"

for delay in 50 120; do
  fresh_home
  # A sanitized build lets the shim come before its runtime.
  saved_asan=${ASAN_OPTIONS-}
  export LD_PRELOAD=$slow_writes VELMOOR_SLOW_WRITE_MS=$delay VELMOOR_REPORT_CALLBACK_GAPS=1
  export ASAN_OPTIONS="${saved_asan:+$saved_asan:}verify_asan_link_order=0"
  start_program
  unset LD_PRELOAD VELMOOR_SLOW_WRITE_MS VELMOOR_REPORT_CALLBACK_GAPS
  export ASAN_OPTIONS=$saved_asan
  find_windows
  record_for 3
  press space
  wait_for_text_in out.txt "_mainplus: take closed: $take and $dry"
  wait_for_text_in out.txt "velmoor: worst audio callback gap across the stop: "
  gap=$(sed -n 's/^velmoor: worst audio callback gap across the stop: \([0-9.]*\) ms$/\1/p' "$work/out.txt" | tail -n 1)
  [ -n "$gap" ] || fail "no callback gap in the program's line"
  awk -v g="$gap" 'BEGIN { exit !(g > 0 && g < 92.8) }' ||
    fail "with every take write slowed by $delay ms, an audio callback came $gap ms after the one before"
  expect_take
  press Escape
  expect_exit_status 0 10
  stop_jack_dummy
  echo "writes slowed by $delay ms: ok (worst callback gap across the stop $gap ms)"
done
