#!/usr/bin/env bash
# The real program loses its JACK server mid-run (the server killed, or
# stopped), and the performer then closes it through the score window: the
# program says once that the audio server went away and ends with status 0
# within a few seconds, whether the escape comes at once or after the
# program has noticed.
set -euo pipefail
# Arguments: the built program folder (build/Velmoor), tests/patches.
. "$(dirname "$0")/../tools/program-run.sh"
copy_program_with_spy_patch "$1" "$2"

# Waits up to 10 s for a connection of a port of a client other than the
# server's own: the program's stream is running (its ports are connected
# only once its client is active, and the program opens the stream on a
# thread of its own, after set-up has gone on).
wait_for_program_ports() {
  local deadline=$((SECONDS + 10))
  while [ "$SECONDS" -lt "$deadline" ]; do
    timeout 5 jack_lsp -c 2>/dev/null | awk '/^[[:space:]]/ && $1 !~ /^system:/ { found = 1 } END { exit !found }' &&
      return 0
    sleep 0.05
  done
  fail "waited 10 s in vain for the program's ports to be connected on the JACK server"
}

for loss in "KILL at-once" "TERM once-noticed" "KILL once-noticed" "TERM at-once"; do
  read -r signal escape <<<"$loss"
  start_program
  score=$(window_of_width 1280)
  [ -n "$score" ] || fail "no score window"
  wait_for_line_in out.txt "spy: TO_PD_XV startsound1time 360000"
  wait_for_program_ports

  # At once: the escape can come while the audio library is still closing
  # the stream on a thread of its own, or before it has noticed anything.
  kill "-$signal" "$jack_pid"
  if [ "$escape" = once-noticed ]; then
    wait_for_text_in err.txt "the audio server went away"
  fi
  xdotool windowfocus --sync "$score" key Escape
  wait "$jack_pid" 2>/dev/null || true
  jack_pid=
  expect_exit_zero 5
  [ "$(grep -c "the audio server went away" "$work/err.txt")" -eq 1 ] ||
    fail "not one log line that the audio server went away ($signal, escape $escape)"
  stop_jack_dummy
  echo "server lost ($signal, escape $escape): ok"
done
