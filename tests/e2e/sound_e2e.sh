#!/usr/bin/env bash
# What the real program plays, as it ships: a copy of the built program
# folder with the real patch, started as bin/velmoor from its own folder
# against a JACK dummy server, its two output ports heard by sound-probe
# (RMS per 100 ms and the amplitude at the frequencies a feature plays). One
# case a run:
#   test-tone     the test tone button, while stopped: 440 Hz on both
#                 outputs, and a second click ends it;
#   soundfile     "Play with soundfile": the patch's sound file plays, and no
#                 object of the patch says it could not open a file;
#   curve-voices  a 440 Hz instrument into the input, then a run from section
#                 2 (key 2), which turns every curve on: each of the seven
#                 voices sounds at its own interval from the instrument;
#   timed-sounds  a run from the beginning (space), heard with the server in
#                 freewheel (as fast as it goes) for 400 s of the piece: the
#                 bell, then the low swell, each near where the piece clock
#                 puts it and not before.
set -euo pipefail
app_dir=$1   # the built program folder (build/Velmoor)
probe=$2     # the sound-probe client
case_name=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tools/program-run.sh"

cp -r "$app_dir" "$work/Velmoor"
export HOME="$work/home"
mkdir -p "$HOME"
start_program
control=$(window_of_width 850)
[ -n "$control" ] || fail "no control window"
# The program's sound reaches the server once its ports are there.
for _ in $(seq 300); do
  jack_lsp 2>/dev/null | grep -qx "Velmoor:outport 1" && break
  sleep 0.1
done
jack_lsp 2>/dev/null | grep -qx "Velmoor:outport 1" || fail "the program's output ports never appeared"

outputs=(--listen "Velmoor:outport 0" --listen "Velmoor:outport 1")
# The probes in the background end before the program and the server do.
feeder_pid=
trap 'for pid in $feeder_pid; do end_process "$pid"; done; cleanup' EXIT

# Hears the outputs for `seconds` of audio into $work/<name>, with the
# amplitude at each frequency given. Lines: time rms L R at A1 A2 ...
listen() {
  local name=$1 seconds=$2
  shift 2
  local -a at=()
  for hz in "$@"; do
    if [ "$hz" = --freewheel ]; then at+=("$hz"); else at+=(--at "$hz"); fi
  done
  timeout 120 "$probe" "$seconds" "${outputs[@]}" "${at[@]}" >"$work/$name" 2>"$work/$name.err" ||
    fail "sound-probe: $(cat "$work/$name.err")"
}

# The largest value of column `column` (3 = rms L, 4 = rms R, 6.. = the
# frequencies in order) over windows from `from` s to `to` s.
largest() {
  awk -v c="$3" -v from="$2" -v to="${4:-1e9}" \
    '$2 == "rms" && $1 > from && $1 <= to && $c > m {m = $c} END {printf "%.6f\n", m + 0}' "$work/$1"
}
# The smallest, for what must sound in every window from `from` s to `to` s.
smallest() {
  awk -v c="$3" -v from="$2" -v to="${4:-1e9}" \
    '$2 == "rms" && $1 > from && $1 <= to && (n++ == 0 || $c < m) {m = $c} END {printf "%.6f\n", m + 0}' "$work/$1"
}
# The number of windows from `from` s on where column `column` exceeds `level`.
windows_above() {
  awk -v c="$3" -v from="$2" -v level="$4" '$2 == "rms" && $1 > from && $c > level {n++} END {print n + 0}' "$work/$1"
}
# The first window's time from `from` s on where column `column` exceeds `level`, or "none".
first_above() {
  awk -v c="$3" -v from="$2" -v level="$4" \
    '$2 == "rms" && $1 > from && $c > level {print $1; found = 1; exit} END {if (!found) print "none"}' "$work/$1"
}
above() { awk -v a="$1" -v b="$2" 'BEGIN {exit !(a > b)}'; }
# The score window lies over the control window's right part; a performer
# brings the control window forward before clicking there.
click() {
  xdotool windowraise "$control"
  xdotool mousemove --window "$control" "$1" "$2" click 1
}
press() { xdotool windowfocus --sync "$control" key "$1"; }

# Nothing yet: the stopped program is silent.
listen before 1
for column in 3 4; do
  level=$(largest before 0 $column)
  above 0.0001 "$level" || fail "the stopped program already plays: rms $level on column $column"
done

case $case_name in
  test-tone)
    click 675 417
    listen tone 2 440 880
    for column in 3 4; do
      level=$(smallest tone 1 $column)
      above "$level" 0.01 || fail "no steady test tone on output column $column: rms $level"
    done
    tone=$(smallest tone 1 6)
    above "$tone" 0.02 || fail "nothing at 440 Hz: $tone"
    # A sine, not noise or a distorted tone: its octave stays far below it.
    octave=$(largest tone 1 7)
    above "$(awk -v t="$tone" 'BEGIN {print t / 100}')" "$octave" || fail "440 Hz at $tone, its octave at $octave"
    # A second click ends it: only the reverb's tail is left, and it dies away.
    click 675 417
    listen after 8 440
    late=$(largest after 7 6)
    above "$(awk -v t="$tone" 'BEGIN {print t / 100}')" "$late" || fail "the test tone goes on: $late at 440 Hz 7 s after"
    heard="440 Hz at $tone, its octave at $octave, 7 s after the second click $late"
    ;;
  soundfile)
    click 700 575
    listen run 6
    for column in 3 4; do
      windows=$(windows_above run 0.5 $column 0.003)
      [ "$windows" -ge 10 ] || fail "the soundfile run is silent on column $column: $windows windows above -50 dBFS"
      heard="${heard:-}$windows of 55 windows above -50 dBFS; "
    done
    if grep -E "readsf~|soundfiler|no sound file|error:" "$work/out.txt" "$work/err.txt" >"$work/complaints"; then
      fail "the patch could not play its sound file: $(head -n 3 "$work/complaints")"
    fi
    ;;
  curve-voices)
    # Each voice's interval from the instrument, in semitones.
    intervals=(12 7 -12 19 5 24 -5)
    frequencies=()
    for i in "${intervals[@]}"; do frequencies+=("$(awk -v i="$i" 'BEGIN {printf "%.2f", 440 * 2 ^ (i / 12)}')"); done
    "$probe" 300 --tone 440 0.1 --feed "Velmoor:inport 0" >"$work/feeder" 2>&1 &
    feeder_pid=$!
    for _ in $(seq 200); do grep -qx start "$work/feeder" && break; sleep 0.05; done
    grep -qx start "$work/feeder" || fail "the instrument could not be fed: $(cat "$work/feeder")"
    # Stopped: the output stays closed until a start, so no voice sounds.
    listen stopped 2 440 "${frequencies[@]}"
    for i in "${!intervals[@]}"; do
      level=$(largest stopped 1 $((7 + i)))
      above 0.001 "$level" || fail "voice $i sounds while stopped: $level at ${frequencies[$i]} Hz"
    done
    press 2
    # The voices fade in over 3 s.
    listen running 6 440 "${frequencies[@]}"
    instrument=$(smallest running 1 6)
    above "$instrument" 0.005 || fail "the instrument does not come through in the run: $instrument at 440 Hz"
    for i in "${!intervals[@]}"; do
      level=$(smallest running 4.5 $((7 + i)))
      above "$level" 0.004 || fail "voice $i is silent: $level at ${frequencies[$i]} Hz (interval ${intervals[$i]})"
      heard="${heard:-}$level at ${frequencies[$i]} Hz; "
    done
    ;;
  timed-sounds)
    # The bell's strongest partials, then the swell's pair on G2 and its octave.
    press space
    listen piece 400 392 985 98.35 196 --freewheel
    bell=$(first_above piece 0 7 0.005)
    swell=$(first_above piece 0 8 0.005)
    # Wide margins: the probe starts a little after the run does.
    [ "$bell" != none ] || fail "no bell in 400 s of the piece"
    [ "$swell" != none ] || fail "no low swell in 400 s of the piece"
    above "$bell" 160 && above 195 "$bell" || fail "the bell sounds at $bell s of the piece, not near 175 s"
    above "$swell" 345 && above 380 "$swell" || fail "the swell sounds at $swell s of the piece, not near 360 s"
    above "$(largest piece 0 6)" 0.005 || fail "the bell has no partial at 392 Hz"
    above "$(largest piece 300 9)" 0.005 || fail "the swell has no octave at 196 Hz"
    heard="bell from $bell s, swell from $swell s"
    ;;
  *) fail "no case $case_name" ;;
esac
echo "sound end to end, $case_name: ok ($heard)"
