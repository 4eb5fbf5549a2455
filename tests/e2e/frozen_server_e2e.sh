#!/usr/bin/env bash
# The real program started while its JACK server is frozen (SIGSTOP): the
# server takes the program's connection and never answers. The program
# still opens its windows and draws, says on the control screen and once on
# the console that the server does not answer, starts a run, and escape
# (in either window) ends it with status 0. A server that goes on later is
# taken: the stream opens on it and the screen no longer says there is none.
set -euo pipefail
# Arguments: the built program folder (build/Velmoor), tests/patches.
. "$(dirname "$0")/../tools/program-run.sh"
copy_program_with_spy_patch "$1" "$2"

# A stopped server ignores the TERM of the clean-up: it goes on first.
thaw_and_cleanup() {
  [ -n "${jack_pid:-}" ] && kill -CONT "$jack_pid" 2>/dev/null
  cleanup
}
trap thaw_and_cleanup EXIT

for escape_in in control score thawed; do
  start_jack_dummy 2
  kill -STOP "$jack_pid"
  start_program as-is
  wait_for_text_in err.txt "NO SOUND"
  [ "$(grep -c "NO SOUND" "$work/err.txt")" -eq 1 ] || fail "not one console line that there is no sound"
  grep "NO SOUND" "$work/err.txt" | grep -qF "the JACK server does not answer" ||
    fail "the console does not say that the JACK server does not answer"

  control= ; score=
  for w in $windows; do
    case $(xwininfo -id "$w" | awk '/Width:/{print $2}') in
      850) control=$w ;;
      1280) score=$w ;;
    esac
  done
  [ -n "$control" ] && [ -n "$score" ] || fail "not both windows"
  red=$(red_pixels_in "$control" 612 22 198 88)
  [ "$red" -ge 200 ] || fail "the control screen does not say in red that there is no sound ($red red pixels)"

  # The windows go on drawing: a run starts, and its clock moves on the screen.
  wait_for_line_in out.txt "spy: TO_PD_XV startsound1time 360000"
  xdotool windowfocus --sync "$control" key space
  wait_for_line_in out.txt "spy: TO_PD start 1"
  wait_for_line_in out.txt "spy: TO_PD section 0"

  if [ "$escape_in" = thawed ]; then
    kill -CONT "$jack_pid"
    wait_for_text_in err.txt "the audio server answered"
    deadline=$((SECONDS + 15))
    until timeout 5 jack_lsp 2>/dev/null | grep -q "^Velmoor:"; do
      [ "$SECONDS" -lt "$deadline" ] || fail "waited 15 s in vain for the program's ports once the server went on"
      sleep 0.1
    done
    sleep 0.5
    red=$(red_pixels_in "$control" 612 22 198 88)
    [ "$red" -lt 20 ] || fail "the control screen still shows red where it names the devices ($red red pixels)"
    [ "$(grep -c "NO SOUND" "$work/err.txt")" -eq 1 ] || fail "another console line that there is no sound"
  fi
  xdotool windowfocus --sync "$([ "$escape_in" = score ] && echo "$score" || echo "$control")" key Escape
  expect_exit_zero 10
  kill -CONT "$jack_pid"
  stop_jack_dummy
  echo "frozen server ($escape_in): ok"
done
