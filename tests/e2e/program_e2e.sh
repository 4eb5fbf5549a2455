#!/usr/bin/env bash
# The real program under the test's X display with a JACK dummy server: the
# windows open where they should, keys sent to the control window reach the
# patch (the spy patch prints what it receives), the windows carry one X class
# and an instance name each, the INFO and score buttons hand the document
# opener absolute paths of the program's documents, and escape ends the
# program with status 0.
set -euo pipefail
# Arguments: the built program folder (build/Velmoor), tests/patches.
. "$(dirname "$0")/../tools/program-run.sh"
copy_program_with_spy_patch "$1" "$2"
# A stand-in document opener that notes what it is given.
mkdir -p "$work/opener"
cat > "$work/opener/xdg-open" <<OPENER
#!/bin/sh
printf '%s\n' "\$@" >> "$work/opened"
OPENER
chmod +x "$work/opener/xdg-open"
export PATH="$work/opener:$PATH"
start_program

# Both windows, told apart by size and place.
control= ; score=
for w in $windows; do
  geometry=$(xwininfo -id "$w" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print w"x"h"+"x"+"y}')
  case $geometry in
    850x700+0+0) control=$w ;;
    1280x720+350+0) score=$w ;;
  esac
done
[ -n "$control" ] || fail "no 850x700 control window at (0, 0)"
[ -n "$score" ] || fail "no 1280x720 score window at (350, 0)"
# One class, an instance name each, so a window manager rule can place the score.
for pair in "$control velmoor-control" "$score velmoor-score"; do
  read -r window instance <<<"$pair"
  class=$(xprop -id "$window" WM_CLASS)
  [ "$class" = "WM_CLASS(STRING) = \"$instance\", \"Velmoor\"" ] || fail "window $instance: $class"
done

wait_for() { wait_for_line_in out.txt "$@"; }
press() {
  xdotool windowfocus --sync "$control" key "$1"
}

# The set-up's last message: the main loop runs from here.
wait_for "spy: TO_PD_XV startsound1time 360000"
press space
wait_for "spy: TO_PD section 0"      # the score's first update of the run
press space
wait_for "spy: open" 2               # the deferred reset reopened the patch
press 2
wait_for "spy: TO_PD section 1"
press s
wait_for "spy: open" 3
# Stopped: INFO, then score. The score window lies over the buttons; a
# performer brings the control window forward first.
xdotool windowraise "$control"
xdotool mousemove --sync --window "$control" 680 505 click 1
xdotool mousemove --sync --window "$control" 700 650 click 1
for _ in $(seq 200); do
  [ "$(cat "$work/opened" 2>/dev/null | wc -l)" -ge 2 ] && break
  sleep 0.05
done
mapfile -t opened < <(cat "$work/opened" 2>/dev/null)
[ "${#opened[@]}" = 2 ] || fail "the opener was given ${#opened[@]} paths: ${opened[*]:-none}"
for i in 0 1; do
  document=$(basename "${opened[$i]}")
  case ${opened[$i]} in /*) ;; *) fail "the opener was given a relative path: ${opened[$i]}" ;; esac
  [ "${opened[$i]}" = "$work/Velmoor/Resources/data/$document" ] || fail "the opener was given ${opened[$i]}"
  [ -f "${opened[$i]}" ] || fail "no document at ${opened[$i]}"
done
[ "$(basename "${opened[0]}") $(basename "${opened[1]}")" = "info.pdf score.pdf" ] || fail "opened ${opened[*]}"
xdotool windowfocus --sync "$control" key Escape
expect_exit_zero

# Each path's messages, in order, within the whole output.
expected=(
  "spy: TO_PD start 1" "spy: TO_PD width 1280" "spy: TO_PD_RANGES lopitch 55" "spy: TO_PD_RANGES hipitch 91"
  "spy: TO_PD section 0"
  "spy: TO_PD stop 1" "spy: open" "spy: TO_PD_LEVS inputlev 1"
  "spy: TO_PD playval 0" "spy: TO_PD start 1" "spy: TO_PD width 1280"
  "spy: TO_PD_RANGES lopitch 55" "spy: TO_PD_RANGES hipitch 91" "spy: TO_PD section 1"
  "spy: TO_PD stop 1" "spy: open"
  "spy: TO_PD stop 1"
)
position=0
mapfile -t output < "$work/out.txt"
for line in "${expected[@]}"; do
  found=
  while [ "$position" -lt "${#output[@]}" ]; do
    if [ "${output[$position]}" = "$line" ]; then found=1; position=$((position + 1)); break; fi
    position=$((position + 1))
  done
  [ -n "$found" ] || fail "missing, in order: $line"
done
# The last line before the end is escape's stop.
[ "$(grep '^spy: TO_PD ' "$work/out.txt" | tail -n 1)" = "spy: TO_PD stop 1" ] || fail "escape did not send stop last"
echo "program end to end: ok"
