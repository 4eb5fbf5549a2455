#!/usr/bin/env bash
# The real program where its sound stream cannot open as asked: a JACK
# server at 48000 Hz, a JACK server with one capture port, and no audio
# server at all. Where no stream opens, the control screen says so in red
# where it names the devices, the console says why once, and a run still
# starts; where the device has one input, the stream opens with it.
# Usage: no_sound_e2e.sh <built program folder> <tests/patches> <case>
# where case is one of: rate-48000, one-capture-port, no-server.
set -euo pipefail
. "$(dirname "$0")/../tools/program-run.sh"
copy_program_with_spy_patch "$1" "$2"
case=$3

# The device lines' place on the control screen (the column from x 611,
# the lines from y 40 to the "If wrong" line at 120).
device_area=(612 22 198 88)

# Waits (bounded) for the program's client's ports on the JACK server.
wait_for_program_ports() {
  local deadline=$((SECONDS + 15))
  while [ "$SECONDS" -lt "$deadline" ]; do
    timeout 5 jack_lsp -c 2>/dev/null | grep -q "^Velmoor:" && return 0
    sleep 0.1
  done
  fail "waited 15 s in vain for the program's ports on the JACK server"
}

control_window() {
  local w
  for w in $windows; do
    xwininfo -id "$w" | grep -q "Width: 850\$" && echo "$w" && return 0
  done
  fail "no control window"
}

expect_no_sound() {
  local reason=$1
  wait_for_text_in err.txt "NO SOUND"
  [ "$(grep -c "NO SOUND" "$work/err.txt")" -eq 1 ] || fail "not one console line that there is no sound"
  grep "NO SOUND" "$work/err.txt" | grep -qF -- "$reason" || fail "the console does not say: $reason"
  local control red
  control=$(control_window)
  # The screen shows what the console says from the next frame on.
  sleep 1
  red=$(red_pixels_in "$control" "${device_area[@]}")
  [ "$red" -ge 200 ] || fail "the control screen does not say in red that there is no sound ($red red pixels)"
  # A run can still be started.
  wait_for_line_in out.txt "spy: TO_PD_XV startsound1time 360000"
  xdotool windowfocus --sync "$control" key space
  wait_for_line_in out.txt "spy: TO_PD start 1"
}

case $case in
  rate-48000)
    start_program 2 48000
    expect_no_sound "JACK runs at 48000 Hz and the piece needs 44100 Hz"
    timeout 5 jack_lsp | grep -q "^Velmoor:" && fail "the program has ports on the 48000 Hz server"
    ;;
  one-capture-port)
    start_program 1
    wait_for_program_ports
    ports=$(timeout 5 jack_lsp -c)
    grep -A1 -x "Velmoor:inport 0" <<<"$ports" | grep -q "system:capture_1" ||
      fail "capture 1 is not connected to the program's input: $ports"
    grep -q "^Velmoor:inport 1" <<<"$ports" && fail "the program asks for a second input: $ports"
    grep -A1 -x "Velmoor:outport 1" <<<"$ports" | grep -q "system:playback_2" ||
      fail "the program's second output is not connected: $ports"
    wait_for_text_in err.txt "the input device system has 1 input"
    grep -q "NO SOUND" "$work/err.txt" && fail "the console says there is no sound"
    sleep 1
    red=$(red_pixels_in "$(control_window)" "${device_area[@]}")
    [ "$red" -lt 20 ] || fail "the control screen shows red where it names the devices ($red red pixels)"
    ;;
  no-server)
    start_program none
    expect_no_sound "no server or device"
    ;;
  *) echo "unknown case $case" >&2; exit 2 ;;
esac

xdotool windowfocus --sync "$(control_window)" key Escape
expect_exit_zero 10
echo "$case: ok"
