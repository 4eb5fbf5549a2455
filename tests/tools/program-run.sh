# Sourced by the end-to-end scripts: a scratch folder for a copy of the
# program, the program started there against a JACK dummy server, its two
# windows found, and everything stopped on exit. Every wait has a bound and
# fails naming what it waited for.
here_tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here_tools/jack-dummy.sh"

work=$(mktemp -d)
program_pid=
cleanup() {
  [ -n "$program_pid" ] && end_process "$program_pid"
  stop_jack_dummy
  rm -rf "$work"
}
trap cleanup EXIT
# Killed (by ctest's timeout, say): the clean-up above still runs.
trap 'exit 143' TERM INT HUP

fail() {
  echo "FAIL: $*" >&2
  echo "--- program output" >&2; cat "$work/out.txt" >&2
  echo "--- program errors" >&2; tail -n 40 "$work/err.txt" >&2
  if [ -n "${jack_log_file:-}" ] && [ -f "$jack_log_file" ]; then
    echo "--- the JACK server said" >&2; tail -n 20 "$jack_log_file" >&2
  fi
  exit 1
}

# A copy of the built program folder in $work whose patch is the spy patch
# (from the tests' patches folder), which prints what it receives.
copy_program_with_spy_patch() {
  local app_dir=$1 patches=$2
  cp -r "$app_dir" "$work/Velmoor"
  rm -rf "$work/Velmoor/Resources/data/pd"
  cp -r "$patches/spy/pd" "$work/Velmoor/Resources/data/pd"
}

# Starts $work/Velmoor/bin/velmoor and sets $windows to its X windows. The
# JACK dummy server it meets has the capture ports and rate given (2 and
# 44100 by default); "none" starts the program with no server to meet, and
# "as-is" with whatever server the caller has started.
start_program() {
  case ${1:-2} in
    none)
      export JACK_DEFAULT_SERVER="velmoor-none-$$" JACK_NO_START_SERVER=1
      ;;
    as-is) ;;
    *) start_jack_dummy "${1:-2}" "${2:-44100}" ;;
  esac
  "$work/Velmoor/bin/velmoor" >"$work/out.txt" 2>"$work/err.txt" &
  program_pid=$!
  windows=
  local deadline=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$deadline" ]; do
    windows=$(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null || true)
    [ "$(echo "$windows" | grep -c .)" -ge 2 ] && return 0
    process_runs "$program_pid" || fail "the program ended before it opened its two windows"
    sleep 0.1
  done
  fail "waited 30 s in vain for the program's two windows"
}

# Waits up to 30 s until `file` (in $work) holds `line` at least `count` times.
wait_for_line_in() {
  local file=$1 line=$2 count=${3:-1}
  local deadline=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ "$(grep -cxF -- "$line" "$work/$file")" -ge "$count" ] && return 0
    sleep 0.05
  done
  fail "waited 30 s in vain for line $count of $file: $line"
}

# Waits up to 30 s until `file` (in $work) holds `text` within a line.
wait_for_text_in() {
  local file=$1 text=$2
  local deadline=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$deadline" ]; do
    grep -qF -- "$text" "$work/$file" && return 0
    process_runs "$program_pid" || fail "the program ended before $file held: $text"
    sleep 0.05
  done
  fail "waited 30 s in vain for $file to hold: $text"
}

# Waits up to `seconds` for the program to end and fails unless it ended
# with `status`.
expect_exit_status() {  # status seconds
  local status=0 deadline=$((SECONDS + $2))
  while process_runs "$program_pid"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the program did not end within $2 s"
    sleep 0.05
  done
  wait "$program_pid" || status=$?
  program_pid=
  [ "$status" -eq "$1" ] || fail "the program ended with status $status, not $1"
}

# The same for status 0, within `seconds` (default 20).
expect_exit_zero() { expect_exit_status 0 "${1:-20}"; }

# The program's window of the given size (as xwininfo shows it), or nothing.
window_of_width() {
  local w
  for w in $windows; do
    xwininfo -id "$w" | grep -q "Width: $1\$" && echo "$w" && return 0
  done
}

# The number of pixels of the window `id` within the rectangle x y w h whose
# colour is the warning's red (a strong red with little green or blue; text
# edges blended over white count too, a little lighter).
red_pixels_in() {
  local id=$1 x=$2 y=$3 w=$4 h=$5
  # On one monitor the score window covers the control window's right
  # column, and a covered part reads black: raised, the window draws it again.
  xdotool windowraise "$id"
  sleep 0.5
  import -window "$id" "$work/shot.png" 2>/dev/null || fail "could not read the pixels of window $id"
  convert "$work/shot.png" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 txt:- |
    sed -n 's/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' |
    awk '$1 >= 150 && $2 <= 110 && $3 <= 130 && $1 - $2 >= 90 { n++ } END { print n + 0 }'
}
