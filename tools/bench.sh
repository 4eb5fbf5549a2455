#!/usr/bin/env bash
# Builds the program and the benchmarks, measures the real program from exec
# and prints one table of ratios, every figure of it measured in this run.
#
# Each program run has a display of its own (Xorg's dummy driver with two
# outputs: the control window's 1920x1080 and the score's at the size asked,
# so the program opens its score full screen as on a stage), a JACK dummy
# server of its own and the program's own clock, stepped by BENCH_STEP_MS
# (default 1000) at every pass of the main loop so that a whole piece is
# walked in a few hundred frames, every one drawn. The floor of each window
# size (clear, one full-window textured quad, swap) runs on the same display
# before and after each program run and, every few seconds, in the middle of
# it while the program's main loop waits between two passes, so load on the
# machine falls on both sides of a ratio alike; medians throughout.
#
# Needs root for Xorg with a configuration of its own. Takes some minutes.
# BENCH_STEP_MS=2000 halves the time, with half the frames; BENCH_KEEP=1
# keeps the raw frame logs and floors.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tools/xorg-dummy.sh"
step_ms=${BENCH_STEP_MS:-1000}
floor_frames=${BENCH_FLOOR_FRAMES:-120}
burst_every=8 burst_frames=20
# The lead-in and the three sections (5000 + 205000 + 180000 + 250000 ms).
piece_ms=640000
passes=$((piece_ms / step_ms))

echo "building..."
bash "$top/tools/build.sh" velmoor slow_take_writes bench_floor bench_frame_log bench_jack_idle_client pd_bench frame_limiter_bench >/dev/null
bin=$top/build/bench/program
program=$top/build/Velmoor/bin/velmoor
work=$(mktemp -d /tmp/velmoor-bench.XXXXXX)
results=$work/results.txt
: >"$results"

xorg_pid= jack_pid= idle_pid= program_pid=
stop_pid() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
cleanup() {
  stop_pid "$program_pid"; stop_pid "$idle_pid"; stop_pid "$jack_pid"; stop_xorg_dummy
  if [ -n "${BENCH_KEEP:-}" ]; then echo "raw results kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() { echo "bench: $*" >&2; exit 1; }

[ "$(id -u)" = 0 ] || fail "Xorg with a configuration of its own needs root"
command -v Xorg >/dev/null && [ -f /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
  fail "Xorg's dummy driver is missing: run tools/setup.sh"

# ---- displays ----
# Two outputs: 1920x1080 for the control window, then the score's WxH.
start_display() {
  local w=$1 h=$2
  start_xorg_dummy $((1920 + w)) $((h > 1080 ? h : 1080)) "$work" || fail "Xorg did not start (see $work/xorg.out)"
  local mode=${w}x$h
  if [ "$mode" = 2560x1440 ]; then
    # Not among the dummy driver's modes: its 60 Hz timing, as cvt gives it.
    xrandr --newmode bench2560x1440 312.25 2560 2752 3024 3488 1440 1443 1448 1493 -hsync +vsync
    mode=bench2560x1440
  fi
  xrandr --output DUMMY0 --mode 1920x1080 --pos 0x0
  xrandr --addmode DUMMY1 "$mode"
  xrandr --output DUMMY1 --mode "$mode" --pos 1920x0
  # A full query makes the server probe its outputs, so GLFW sees both.
  xrandr --listmonitors | grep -q '^Monitors: 2' || fail "the display does not show two monitors"
}
stop_display() { stop_xorg_dummy; }

# ---- JACK ----
start_jack() {
  export JACK_DEFAULT_SERVER=$1 JACK_NO_START_SERVER=1
  jackd -n "$JACK_DEFAULT_SERVER" -r -d dummy -r 44100 -p 2048 -C 2 -P 2 >"$work/jack.log" 2>&1 &
  jack_pid=$!
  for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "the JACK dummy server did not start"
}
stop_jack() { stop_pid "$jack_pid"; jack_pid=; }

# ---- the floor ----
floor() {  # label w h x y frames: frame times appended to <label>.floor-WxH
  "$bin/bench_floor" "$2" "$3" "$6" "$4" "$5" >>"$work/$1.floor-$2x$3"
}
floors() {  # label w h frames: the score's size on its output, the control window's on the first
  floor "$1" "$2" "$3" 1920 0 "$4"
  floor "$1" 850 700 0 0 "$4"
}

# ---- one run of the program ----
# label w h voices [idle]: the whole piece from a space start, then escape.
program_run() {
  local label=$1 w=$2 h=$3 voices=$4 with_idle=${5:-}
  echo "run $label: score ${w}x$h, $voices loud voices, $passes passes of $step_ms ms..."
  start_display "$w" "$h"
  floors "$label" "$w" "$h" "$floor_frames"
  start_jack "velmoor-bench-$$-$label"
  if [ -n "$with_idle" ]; then
    "$bin/bench_jack_idle_client" bench-idle >"$work/$label.idle" 2>&1 &
    idle_pid=$!
    for _ in $(seq 100); do grep -q ready "$work/$label.idle" && break; sleep 0.05; done
  fi
  local log=$work/$label.frames
  VELMOOR_FRAME_LOG=$log VELMOOR_CLOCK_STEP_MS=$step_ms VELMOOR_BENCH_VOICES=$voices \
    "$bin/bench_frame_log" launch "$work/$label.stamp" "$program" >"$work/$label.out" 2>&1 &
  program_pid=$!
  "$bin/bench_frame_log" wait "$log" 1 any 30 120 || fail "$label: the score window drew no frames"
  # Resident memory after set-up, before the run.
  awk -v p="$label" '/^Rss(Anon|File|Shmem):/ { sub(":", "", $1); print p "." $1 "_mb=" $2 / 1024 }' \
    "/proc/$program_pid/status" >>"$results"
  local control= window geometry
  for window in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
    geometry=$(xwininfo -id "$window" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w"x"h}')
    [ "$geometry" = 850x700 ] && control=$window
  done
  [ -n "$control" ] || fail "$label: no 850x700 control window"
  xdotool windowfocus --sync "$control" key space
  # Every few seconds the main loop waits between two passes while a short
  # floor runs, so the floor sees the load the run sees.
  local deadline=$((SECONDS + passes + 300))
  until "$bin/bench_frame_log" wait "$log" 1 run "$passes" "$burst_every"; do
    kill -0 "$program_pid" 2>/dev/null || fail "$label: the program ended during the run"
    [ "$SECONDS" -lt "$deadline" ] || fail "$label: the run stalled"
    if "$bin/bench_frame_log" hold "$log" 1; then
      floors "$label" "$w" "$h" "$burst_frames"
      "$bin/bench_frame_log" hold "$log" 0
    fi
  done
  xdotool windowfocus --sync "$control" key Escape
  for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  stop_pid "$program_pid"; program_pid=
  "$bin/bench_frame_log" stats "$log" "$work/$label.stamp" "$label" >>"$results"
  if [ -n "$with_idle" ]; then
    stop_pid "$idle_pid"; idle_pid=
    sed -n "s/^\([a-z_]*\)=/$label.idle.\1=/p" "$work/$label.idle" >>"$results"
    # The server names every client that had not finished when a cycle was due.
    echo "$label.late.ours=$(grep -c 'client = RtApiJack was not finished' "$work/jack.log" || true)" >>"$results"
    echo "$label.late.idle=$(grep -c 'client = bench-idle was not finished' "$work/jack.log" || true)" >>"$results"
    echo "$label.late.server=$(grep -c 'JackTimedDriver::Process XRun' "$work/jack.log" || true)" >>"$results"
  fi
  stop_jack
  floors "$label" "$w" "$h" "$floor_frames"
  stop_display
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
program_run main 1920 1080 8 idle
program_run small 1280 720 8
program_run large 2560 1440 8
program_run one 1920 1080 1
program_run four 1920 1080 4
echo "the frame limiter..."
start_display 1280 720
"$top/build/bench/toolkit_core/frame_limiter_bench" 180 >"$work/limiter.txt" 2>&1 || true
sed -n 's/.* frames, \([0-9.]*\) frames per second.*/limiter.rate=\1/p' "$work/limiter.txt" >>"$results"
stop_display
echo "the patch..."
# Long rounds: Debian's side is a difference of two process runs, and its
# start-up wavers under load by more than a short round costs.
"$top/build/bench/pd/pd_bench" "$top/build/Velmoor/Resources/data/pd/_mainplus.pd" 1000 7 >"$work/pd.txt" 2>&1 || true
grep = "$work/pd.txt" >>"$results" || true
# ---- a recorded stop: the worst gap between two audio callbacks ----
# Self-contained: its own display, server and home. A take of 3 s, then a
# stop; the program reports the worst gap from the stop to half a second
# after its reset. With "slow", every write to the take sleeps 50 ms first.
stop_gap_run() {  # label slow|fast
  local home=$work/stopgap-$1 out=$work/stopgap-$1.out control= window preload=
  start_display 1280 720
  start_jack "velmoor-bench-stopgap-$$"
  mkdir -p "$home"
  [ "$2" = slow ] && preload=$top/build/tests/e2e/libslow_take_writes.so
  HOME=$home XDG_CONFIG_HOME=$home/.config LD_PRELOAD=$preload VELMOOR_SLOW_WRITE_MS=50 \
    VELMOOR_REPORT_CALLBACK_GAPS=1 "$program" >"$out" 2>&1 &
  program_pid=$!
  for _ in $(seq 300); do
    for window in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
      [ "$(xwininfo -id "$window" | awk '/Width:/{print $2}')" = 850 ] && control=$window
    done
    [ -n "$control" ] && break
    sleep 0.1
  done
  [ -n "$control" ] || fail "stop gap $1: no control window"
  xdotool windowfocus --sync "$control" key r key space
  sleep 3
  xdotool windowfocus --sync "$control" key space
  for _ in $(seq 300); do grep -q "worst audio callback gap" "$out" && break; sleep 0.1; done
  xdotool windowfocus --sync "$control" key Escape
  for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  stop_pid "$program_pid"; program_pid=
  sed -n "s/^velmoor: worst audio callback gap across the stop: \([0-9.]*\) ms$/stopgap.$1_ms=\1/p" "$out" >>"$results"
  stop_jack
  stop_display
}
echo "a recorded stop..."
stop_gap_run fast fast
stop_gap_run slow slow

load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# ---- the table ----
val() { grep -m1 "^$1=" "$results" | cut -d= -f2 || true; }
floor_stat() {  # label WxH median|p99|worst
  local column
  case $3 in median) column=1 ;; p99) column=2 ;; worst) column=3 ;; esac
  "$bin/bench_frame_log" times <"$work/$1.floor-$2" | cut -d' ' -f"$column"
}
row() {  # what ours reference unit
  awk -v what="$1" -v ours="$2" -v ref="$3" -v unit="$4" 'BEGIN {
    if (ours != "" && (ref == "" || ref + 0 == 0)) { printf "  %-50s %10.2f %10s %7s  %s\n", what, ours, ref, "-", unit; exit }
    if (ours == "") { printf "  %-50s %10s %10s %7s  %s\n", what, "-", ref, "-", unit; exit }
    printf "  %-50s %10.2f %10.2f %7.3g  %s\n", what, ours, ref, ours / ref, unit }'
}
frames_rows() {  # key (run.window.tag) size what [p99]
  local key=$1 size=$2 what=$3 run=${1%%.*} stat
  for stat in median ${4:-} worst; do
    row "$what, $stat" "$(val "$key.${stat}_ms")" "$(floor_stat "$run" "$size" "$stat")" "ms, floor $size"
  done
}
median_of() { printf '%s\n' "$@" | grep . | sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }

echo
echo "Velmoor benchmark: $(date -u '+%Y-%m-%d %H:%M UTC'), $(git -C "$top" rev-parse --short HEAD)," \
  "clock stepped $step_ms ms a pass," \
  "load $(cut -d' ' -f1 <<<"$load_after") on $(nproc) cores (other work on this machine slows both sides of a ratio)"
printf "  %-50s %10s %10s %7s\n" "" "ours" "reference" "ratio"
echo "frames from exec through a whole piece, 1920x1080, 8 loud voices (ms;" \
  "$(grep -c . "$work/main.floor-1920x1080") floor frames before, during and after the run)"
for s in 0 1 2; do frames_rows "main.w1.s$s" 1920x1080 "section $s score frame" p99; done
frames_rows main.w0.run 850x700 "control window frame (850x700)" p99
echo "score frames by size, 8 loud voices, all sections (ms)"
frames_rows small.w1.run 1280x720 "1280x720"
frames_rows main.w1.run 1920x1080 "1920x1080"
frames_rows large.w1.run 2560x1440 "2560x1440"
echo "score frames by loud voices, 1920x1080, all sections (ms)"
frames_rows one.w1.run 1920x1080 "1 voice"
frames_rows four.w1.run 1920x1080 "4 voices"
frames_rows main.w1.run 1920x1080 "8 voices"
echo "meshes against draw calls, median of the frames (columns: meshes, draw calls)"
for s in 0 1 2; do row "section $s score frame" "$(val "main.w1.s$s.meshes")" "$(val "main.w1.s$s.draw_calls")" "meshes per call"; done
row "control window frame" "$(val main.w0.run.meshes)" "$(val main.w0.run.draw_calls)" "meshes per call"
echo "start-up with a JACK server running, median of 5 runs (ms; reference: 500 ms)"
row "exec to the first control frame" "$(median_of $(for r in main small large one four; do val "$r.w0.first_frame_ms"; done))" 500 "ms"
row "exec to the first score frame" "$(median_of $(for r in main small large one four; do val "$r.w1.first_frame_ms"; done))" 500 "ms"
echo "resident memory after set-up, score 1920x1080 (MB; reference for anonymous: 150 MB)"
row "anonymous (RssAnon)" "$(val main.RssAnon_mb)" 150 "MB"
row "file-backed (RssFile)" "$(val main.RssFile_mb)" "" "MB"
row "shared memory (RssShmem)" "$(val main.RssShmem_mb)" "" "MB"
echo "the patch per 2048-frame buffer, median of round means (ms; references: the 46.4 ms budget, Debian's pd -batch)"
echo "  (all on: the test tone, the seven curve voices, recording and the sound file playing)"
for load in tone full; do
  case $load in tone) what="test tone" ;; full) what="all on" ;; esac
  row "$what: a buffer against the budget" "$(val "pd.$load.ours_ms")" 46.44 "ms"
  row "$what: the worst buffer against the budget" "$(val "pd.$load.ours_worst_ms")" 46.44 "ms"
  row "$what: ours against Debian's pd -batch" "$(val "pd.$load.ours_ms")" "$(val "pd.$load.debian_ms")" "ms"
done
echo "the main loop's frame limiter, two cleared windows (frames per second; reference: its target)"
row "rate held" "$(val limiter.rate)" 60 "frames per second"
echo "late audio callbacks over the main run (ours against an idle client on the same server)"
ours_late=$(val main.late.ours) idle_late=$(val main.late.idle)
printf "  %-50s %10s %10s\n" "cycles the server found the client unfinished" "$ours_late" "$idle_late"
printf "  %-50s %10s\n" "the server's own late cycles" "$(val main.late.server)"
printf "  %-50s %10s\n" "idle client: callbacks, late starts, long gaps, xruns" \
  "$(val main.idle.callbacks), $(val main.idle.late_starts), $(val main.idle.long_gaps), $(val main.idle.xruns)"
echo "load averages (1, 5, 15 min) before the runs: $load_before; after: $load_after"
echo "a recorded stop: the worst gap between two audio callbacks, from the stop to 0.5 s after its reset (ms; reference: one 2048-frame buffer)"
row "the take on this disk" "$(val stopgap.fast_ms)" 46.44 "ms"
row "every write to the take slowed by 50 ms" "$(val stopgap.slow_ms)" 46.44 "ms"
