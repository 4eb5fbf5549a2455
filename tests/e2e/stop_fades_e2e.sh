#!/usr/bin/env bash
# The program as it ships, with its real patch, across a stop: a JACK client
# feeds a live tone into its input and records its output; a copy of the
# patch data makes the first timed sound (the bell) ring 1 s into a run. A
# digit key starts the run, space stops it once the bell rings, space starts
# the next. What it played must show the live tone fade within about 30 ms of
# the stop and stay silent past the reset until the start, and the ringing
# bell die away over about 0.3 s. Before the run, the freshly opened program
# plays nothing until the test tone is switched on (the tone then brings the
# live input along), and nothing once it is off again.
set -euo pipefail
app_dir=$1  # the built program folder (build/Velmoor)
capture=$2  # jack_tone_capture
checker=$3  # stop_envelope_check
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tools/program-run.sh"
capture_pid=
trap '[ -n "$capture_pid" ] && end_process "$capture_pid"; cleanup' EXIT

live_hz=4000  # far from the bell's partials (392, 587, 985, 1343 Hz) and the test tone (440 Hz)
bell_hz=392
test_tone_hz=440

cp -r "$app_dir" "$work/Velmoor"
timed="$work/Velmoor/Resources/data/pd/timed_sounds~.pd"
# Sound 0 at 1 s of piece time, whatever time the program sends.
sed -i -e 's/r \\$1-ss0time;/r \\$1-ss0time-unused;/' -e 's/- 175000;/- 1000;/' "$timed"
grep -qF 'ss0time-unused;' "$timed" && grep -qF -- '- 1000;' "$timed" ||
  fail "the copy of timed_sounds~.pd has no sound 0 time to move"
export HOME="$work/home"
mkdir -p "$HOME"
start_program
control=$(window_of_width 850)
[ -n "$control" ] || fail "no control window"
press() { xdotool windowfocus --sync "$control" key "$1"; }

"$capture" Velmoor "$work/played.raw" 30 "$live_hz" 0.1 >"$work/capture.txt" 2>"$work/capture-err.txt" &
capture_pid=$!
for _ in $(seq 600); do
  grep -qx connected "$work/capture.txt" && break
  process_runs "$capture_pid" || fail "the capture client ended: $(cat "$work/capture-err.txt")"
  sleep 0.05
done
grep -qx connected "$work/capture.txt" || fail "the capture client did not connect within 30 s"

sleep 0.5    # just opened: silent
# The score window covers the control window's right part: raised first.
click_test_tone() {
  xdotool windowraise "$control" windowfocus --sync "$control" mousemove --window "$control" 675 417 click 1
}
click_test_tone  # on
sleep 0.8
click_test_tone  # and off
sleep 0.5
press 1      # a run from section 1: the bell rings 1 s in
sleep 2.5
press space  # the stop, the bell ringing
sleep 1.5    # the reset comes within this
press space  # the next run
sleep 0.6
kill -TERM "$capture_pid"
wait "$capture_pid" || fail "the capture client failed: $(cat "$work/capture-err.txt")"
capture_pid=
press Escape
expect_exit_zero

# KEEP_PLAYED=FILE keeps what the program played, for a look.
[ -z "${KEEP_PLAYED:-}" ] || cp "$work/played.raw" "$KEEP_PLAYED"
"$checker" "$work/played.raw" "$live_hz" "$bell_hz" "$test_tone_hz" >"$work/check.txt" 2>&1 || {
  cat "$work/check.txt" >&2
  fail "the envelope across the stop"
}
cat "$work/check.txt"
