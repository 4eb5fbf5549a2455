#!/usr/bin/env bash
# The real program and patch with a FIFO in place of the patch's sound file
# (as a file that never ends opening would be): "Play with soundfile" names
# the problem on the console and runs in silence, its stop (whose reset
# reopens the patch) and a live run after it go through, and escape ends
# the program with status 0. A FIFO opened for reading waits for a writer;
# one opened under the engine's lock freezes the program.
set -euo pipefail
# Arguments: the built program folder (build/Velmoor).
. "$(dirname "$0")/../tools/program-run.sh"
cp -r "$1" "$work/Velmoor"
sound_file=$work/Velmoor/Resources/data/pd/soundfile.wav
rm -f "$sound_file"
mkfifo "$sound_file"

start_program
control=$(window_of_width 850)
[ -n "$control" ] || fail "no control window"
# The set-up is over once the stream's ports are on the server.
deadline=$((SECONDS + 15))
until timeout 5 jack_lsp 2>/dev/null | grep -q "^Velmoor:"; do
  [ "$SECONDS" -lt "$deadline" ] || fail "waited 15 s in vain for the program's ports on the JACK server"
  sleep 0.1
done

# The "Play with soundfile" button (the score window covers it until raised).
press_soundfile_button() {
  xdotool windowraise "$control"
  xdotool mousemove --window "$control" 700 575 click 1
}
press_soundfile_button
wait_for_text_in out.txt "_mainplus: soundfile.wav is not a regular file: the soundfile run is silent"
sleep 0.5
press_soundfile_button  # the stop, and next frame the patch's reset
sleep 0.5
xdotool windowfocus --sync "$control" key space  # a live run
sleep 0.5
xdotool windowfocus --sync "$control" key space
sleep 0.5
xdotool windowfocus --sync "$control" key Escape
expect_exit_zero 10
[ "$(grep -c "is not a regular file" "$work/out.txt")" -eq 1 ] || fail "not one line naming the sound file"
echo "sound file that is a FIFO: ok"
