#!/usr/bin/env bash
# Builds the program and the benchmarks, measures the real program from exec
# and prints one table of ratios, every figure of it measured in this run.
#
# Each program run has a display of its own (Xorg's dummy driver with two
# outputs: the control window's 1920x1080 and the score's at the size asked,
# so the program opens its score full screen as on a stage) and a JACK dummy
# server of its own. The program runs at real speed, on its own clock, one
# frame per pass of its main loop as on stage, while a small JACK client
# plays a loud gliding tone into its first input, so the patch analyses a
# real signal and the score draws what that analysis gives. Sections are
# started by their digit keys and each played for BENCH_SECTION_S seconds
# (default 60); the whole piece is played once from a space start. The floor
# of each window size (clear, one full-window textured quad, swap) runs on the
# same display before and after each program run and, every BENCH_FLOOR_EVERY
# seconds (default 15), in the middle of it while the program's main loop
# waits between two passes, so load on the machine falls on both sides of a
# ratio alike; medians throughout.
#
# Needs root for Xorg with a configuration of its own. Takes about 25 minutes.
# For a short look: BENCH_SECTION_S=5 BENCH_HEAVY_S=5 BENCH_PIECE=0 (no whole
# piece). BENCH_KEEP=1 keeps the raw frame logs and floors.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tools/xorg-dummy.sh"
section_s=${BENCH_SECTION_S:-60}
heavy_s=${BENCH_HEAVY_S:-90}
whole_piece=${BENCH_PIECE:-1}
floor_every=${BENCH_FLOOR_EVERY:-15}
floor_frames=${BENCH_FLOOR_FRAMES:-120}
burst_frames=20
startup_runs=${BENCH_STARTUP_RUNS:-5}
# The lead-in and the three sections (5 + 205 + 180 + 250 s).
piece_s=640

echo "building..."
bash "$top/tools/build.sh" velmoor slow_take_writes bench_floor bench_frame_log bench_jack_idle_client bench_jack_tone pd_bench frame_limiter_bench >/dev/null
bin=$top/build/bench/program
program=$top/build/Velmoor/bin/velmoor
work=$(mktemp -d /tmp/velmoor-bench.XXXXXX)
results=$work/results.txt
: >"$results"

xorg_pid= jack_pid= idle_pid= tone_pid= program_pid=
stop_pid() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
cleanup() {
  stop_pid "$program_pid"; stop_pid "$idle_pid"; stop_pid "$tone_pid"; stop_pid "$jack_pid"; stop_xorg_dummy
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
floor() {  # label w h x y frames: frame times appended to <label>.floor-WxH, CPU per frame to .floorcpu-WxH
  "$bin/bench_floor" "$2" "$3" "$6" "$4" "$5" >>"$work/$1.floor-$2x$3" 2>>"$work/$1.floorcpu-$2x$3"
}
floors() {  # label w h frames: the score's size on its output, the control window's on the first
  floor "$1" "$2" "$3" 1920 0 "$4"
  floor "$1" 850 700 0 0 "$4"
}

# ---- one run of the program ----
# The tone and the idle client stand on the server before the program comes.
start_clients() {  # label
  "$bin/bench_jack_idle_client" bench-idle >"$work/$1.idle" 2>&1 &
  idle_pid=$!
  "$bin/bench_jack_tone" bench-tone 7 "Velmoor:inport 0" >"$work/$1.tone" 2>&1 &
  tone_pid=$!
  for _ in $(seq 100); do grep -q ready "$work/$1.idle" && break; sleep 0.05; done
}
# label [VAR=value...]: the program from exec to its first score frame; sets
# $program_pid, $control (its control window) and $log.
program_start() {
  local label=$1
  shift
  log=$work/$label.frames
  env "$@" VELMOOR_FRAME_LOG="$log" \
    "$bin/bench_frame_log" launch "$work/$label.stamp" "$program" >"$work/$label.out" 2>&1 &
  program_pid=$!
  "$bin/bench_frame_log" wait "$log" 1 any 30 120 || fail "$label: the score window drew no frames"
  control=
  local window geometry
  for window in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
    geometry=$(xwininfo -id "$window" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w"x"h}')
    [ "$geometry" = 850x700 ] && control=$window
  done
  [ -n "$control" ] || fail "$label: no 850x700 control window"
  if [ -n "$tone_pid" ]; then
    for _ in $(seq 100); do grep -q connected "$work/$label.tone" 2>/dev/null && break; sleep 0.1; done
    grep -q connected "$work/$label.tone" || fail "$label: the tone did not reach Velmoor:inport 0"
  fi
}
program_stop() {  # label
  xdotool windowfocus --sync "$control" key Escape || true
  for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  stop_pid "$program_pid"; program_pid=
  "$bin/bench_frame_log" stats "$log" "$work/$1.stamp" "$1" >>"$results"
  "$bin/bench_frame_log" cpu "$work/$1.cpu" "$1" 10 >>"$results"
}
key() { xdotool windowfocus --sync "$control" key "$1"; }
# label seconds [until-tag]: plays on for that long (or until the score's
# frames are tagged idle after a section), sampling the process's CPU every
# second and holding the loop for a floor every $floor_every seconds.
play_for() {
  local label=$1 w=$2 h=$3 until=$((SECONDS + $4)) stop_when_idle=${5:-} next_floor=$((SECONDS + floor_every))
  local sample seen=
  while [ "$SECONDS" -lt "$until" ]; do
    kill -0 "$program_pid" 2>/dev/null || fail "$label: the program ended during the run"
    sample=$("$bin/bench_frame_log" sample "$log" "$program_pid") || fail "$label: no CPU sample"
    echo "$sample" >>"$work/$label.cpu"
    case ${sample##* } in -1) [ -n "$stop_when_idle" ] && [ -n "$seen" ] && return 0 ;; *) seen=1 ;; esac
    if [ "$SECONDS" -ge "$next_floor" ] && "$bin/bench_frame_log" hold "$log" 1; then
      echo hold >>"$work/$label.cpu"  # CPU with no frames: left out
      floors "$label" "$w" "$h" "$burst_frames"
      "$bin/bench_frame_log" hold "$log" 0
      next_floor=$((SECONDS + floor_every))
      continue
    fi
    sleep 1
  done
}
# label w h seconds sections...: each section from its digit key.
sections_run() {
  local label=$1 w=$2 h=$3 seconds=$4 s
  shift 4
  for s in "$@"; do
    echo "  $label: section $s for $seconds s"
    key $((s + 1))
    "$bin/bench_frame_log" wait "$log" 1 "$s" 1 20 || fail "$label: section $s did not start"
    play_for "$label" "$w" "$h" "$seconds"
    key s
    echo hold >>"$work/$label.cpu"
    sleep 1
  done
}
late_counts() {  # label: what the server said of our client and of the idle one
  stop_pid "$idle_pid"; idle_pid=
  stop_pid "$tone_pid"; tone_pid=
  sed -n "s/^\([a-z_]*\)=/$1.idle.\1=/p" "$work/$1.idle" >>"$results"
  # The server names every client that had not finished when a cycle was due.
  echo "$1.late.ours=$(grep -c 'client = Velmoor was not finished' "$work/jack.log" || true)" >>"$results"
  echo "$1.late.idle=$(grep -c 'client = bench-idle was not finished' "$work/jack.log" || true)" >>"$results"
  echo "$1.late.server=$(grep -c 'JackTimedDriver::Process XRun' "$work/jack.log" || true)" >>"$results"
  echo "$1.late.seconds=$(( $(date +%s) - $(cat "$work/$1.jack_start") ))" >>"$results"
}
# label w h what [VAR=value...]: one program run on a display and server of its own.
program_run() {
  local label=$1 w=$2 h=$3 what=$4
  shift 4
  echo "run $label: score ${w}x$h, $what..."
  start_display "$w" "$h"
  floors "$label" "$w" "$h" "$floor_frames"
  start_jack "velmoor-bench-$$-$label"
  date +%s >"$work/$label.jack_start"
  start_clients "$label"
  program_start "$label" "$@"
  # Resident memory after set-up, before the run.
  awk -v p="$label" '/^Rss(Anon|File|Shmem):/ { sub(":", "", $1); print p "." $1 "_mb=" $2 / 1024 }' \
    "/proc/$program_pid/status" >>"$results"
  case $what in
    keys) sections_run "$label" "$w" "$h" "$section_s" 0 1 2 ;;
    heavy) sections_run "$label" "$w" "$h" "$heavy_s" 0 2 ;;
    size) sections_run "$label" "$w" "$h" "$section_s" 2 ;;
    piece)
      # The score may stay on its last section: the piece's length and a
      # margin bound the run.
      key space
      play_for "$label" "$w" "$h" $((piece_s + 60)) stop-when-idle ;;
  esac
  program_stop "$label"
  late_counts "$label"
  stop_jack
  floors "$label" "$w" "$h" "$floor_frames"
  stop_display
}

# ---- start-up ----
# Exec to the first frame of each window, with Mesa's shader cache warm (a
# cache folder the first run filled) and empty (a new folder each run),
# interleaved; each run is stopped at its first score frame.
startup_runs() {
  echo "start-up: $startup_runs runs with a warm and $startup_runs with an empty shader cache..."
  start_display 1920 1080
  start_jack "velmoor-bench-$$-startup"
  local r kind
  program_start warmup MESA_SHADER_CACHE_DIR="$work/shaders-warm"
  stop_pid "$program_pid"; program_pid=
  for r in $(seq "$startup_runs"); do
    for kind in warm empty; do
      local cache=$work/shaders-warm
      [ "$kind" = empty ] && cache=$work/shaders-empty-$r
      program_start "start-$kind-$r" MESA_SHADER_CACHE_DIR="$cache"
      stop_pid "$program_pid"; program_pid=
      "$bin/bench_frame_log" stats "$log" "$work/start-$kind-$r.stamp" "start-$kind-$r" | grep first_frame >>"$results"
    done
  done
  [ -n "$(ls -A "$work/shaders-warm" 2>/dev/null)" ] || echo "bench: Mesa wrote no shader cache: warm and empty are alike" >&2
  stop_jack
  stop_display
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
program_run keys 1920 1080 keys
program_run heavy 1920 1080 heavy VELMOOR_FRAME_FRAGMENTS=1
program_run small 1280 720 size
program_run large 2560 1440 size
[ "$whole_piece" = 0 ] || program_run piece 1920 1080 piece
startup_runs
echo "the frame limiter..."
start_display 1280 720
"$top/build/bench/toolkit_core/frame_limiter_bench" 180 >"$work/limiter.txt" 2>&1 || true
sed -n 's/.* frames, \([0-9.]*\) frames per second.*/limiter.rate=\1/p' "$work/limiter.txt" >>"$results"
stop_display
echo "the patch..."
# Long rounds: Debian's side is a difference of two process runs, and its
# start-up wavers under load by more than a short round costs.
"$top/build/bench/pd/pd_bench" "$top/build/Velmoor/Resources/data/pd/_mainplus.pd" "${BENCH_PD_ROUNDS:-1000}" 7 >"$work/pd.txt" 2>&1 || true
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
floor_cpu() { "$bin/bench_frame_log" times <"$work/$1.floorcpu-$2" | cut -d' ' -f1; }  # label WxH
row() {  # what ours reference unit
  awk -v what="$1" -v ours="$2" -v ref="$3" -v unit="$4" 'BEGIN {
    if (ours != "" && (ref == "" || ref + 0 == 0)) { printf "  %-50s %10.2f %10s %7s  %s\n", what, ours, ref, "-", unit; exit }
    if (ours == "") { printf "  %-50s %10s %10s %7s  %s\n", what, "-", ref, "-", unit; exit }
    printf "  %-50s %10.2f %10.2f %7.3g  %s\n", what, ours, ref, ours / ref, unit }'
}
product() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "" && b != "") printf "%.2f", a * b }'; }
# Every frame statistic against the floor's median frame, measured alongside.
frames_rows() {  # key (run.window.tag) size what
  local key=$1 size=$2 what=$3 run=${1%%.*} stat
  for stat in median p99 worst; do
    row "$what, $stat" "$(val "$key.${stat}_ms")" "$(floor_stat "$run" "$size" median)" "ms, floor $size median"
  done
}
cpu_rows() {  # key size what
  local key=$1 size=$2 what=$3 run=${1%%.*} cpu
  cpu=$(val "$key.cpu_ms")
  row "$what, CPU per frame" "$cpu" "$(floor_cpu "$run" "$size")" "ms, floor $size"
  row "$what, cores at 60 fps" "$(product "$cpu" 0.06)" "$(product "$(floor_cpu "$run" "$size")" 0.06)" "cores (frame rate held: $(val "${key%.late}.fps"))"
}
median_of() { printf '%s\n' "$@" | grep . | sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }
pieces=("keys/from its key, $section_s s")
[ "$whole_piece" = 0 ] || pieces+=("piece/whole piece")

echo
echo "Velmoor benchmark: $(date -u '+%Y-%m-%d %H:%M UTC'), $(git -C "$top" rev-parse --short HEAD)," \
  "real speed, a loud gliding tone into Velmoor:inport 0," \
  "load $(cut -d' ' -f1 <<<"$load_after") on $(nproc) cores (other work on this machine slows both sides of a ratio)"
printf "  %-50s %10s %10s %7s\n" "" "ours" "reference" "ratio"
for p in "${pieces[@]}"; do
  run=${p%%/*}
  echo "score frames at real speed, 1920x1080, ${p#*/} (ms; reference: the floor's median;" \
    "$(grep -c . "$work/$run.floor-1920x1080") floor frames before, during and after the run)"
  for s in 0 1 2; do frames_rows "$run.w1.s$s" 1920x1080 "section $s ($(val "$run.w1.s$s.frames") frames)"; done
done
frames_rows keys.w0.run 850x700 "control window frame (850x700)"
echo "CPU of the whole process per score frame, renderer threads included (ms; reference: the floor's at the score's size)"
for p in "${pieces[@]}"; do
  run=${p%%/*}
  for s in 0 1 2; do cpu_rows "$run.w1.s$s" 1920x1080 "section $s, ${p#*/}"; done
done
echo "score frames by size, section 2 from its key, $section_s s (ms; reference: the floor of that size)"
for r in small/1280x720 keys/1920x1080 large/2560x1440; do
  frames_rows "${r%/*}.w1.s2" "${r#*/}" "${r#*/}"
  cpu_rows "${r%/*}.w1.s2" "${r#*/}" "${r#*/}"
done
echo "where a heavy frame goes: the last 10 s of $heavy_s s of a section from its key, 1920x1080, fragments counted"
for s in 0 2; do
  k=heavy.w1.s$s.late
  frag=$(val "$k.fragments") cpu=$(val "$k.cpu_ms") fcpu=$(floor_cpu heavy 1920x1080)
  row "section $s: frame" "$(val "$k.median_ms")" "$(floor_stat heavy 1920x1080 median)" "ms, floor median"
  row "section $s: fragments per window pixel (overdraw)" \
    "$(awk -v f="$frag" 'BEGIN { if (f != "") printf "%.2f", f / (1920 * 1080) }')" 1 "floor: one"
  row "section $s: vertices" "$(val "$k.vertices")" 6 "floor: one quad"
  row "section $s: GL draws (renderer batches)" "$(val "$k.gl_draws")" 1 "$(val "heavy.w1.s$s.draw_calls") batches"
  row "section $s: CPU per frame, whole process" "$cpu" "$fcpu" "ms, floor"
  row "section $s: CPU per frame, renderer threads" "$(val "$k.renderer_cpu_ms")" "$cpu" "ms, of the whole"
  row "section $s: CPU per frame, main thread (ours, GL calls)" "$(val "$k.main_cpu_ms")" "$cpu" "ms, of the whole"
  row "section $s: CPU per frame, the rest (audio, Pd)" "$(val "$k.other_cpu_ms")" "$cpu" "ms, of the whole"
  row "section $s: CPU per million fragments" \
    "$(awk -v c="$cpu" -v f="$frag" 'BEGIN { if (c != "" && f > 0) printf "%.3f", c * 1e6 / f }')" \
    "$(awk -v c="$fcpu" 'BEGIN { if (c != "") printf "%.3f", c * 1e6 / (1920 * 1080) }')" "ms, floor's"
done
echo "meshes against draw calls, median of the frames (columns: meshes, draw calls)"
for s in 0 1 2; do row "section $s score frame" "$(val "keys.w1.s$s.meshes")" "$(val "keys.w1.s$s.draw_calls")" "meshes per call"; done
row "control window frame" "$(val keys.w0.run.meshes)" "$(val keys.w0.run.draw_calls)" "meshes per call"
echo "start-up with a JACK server running, median of $startup_runs runs each (ms; reference: 500 ms)"
for kind in warm empty; do
  row "exec to the first control frame, $kind shader cache" \
    "$(median_of $(for r in $(seq "$startup_runs"); do val "start-$kind-$r.w0.first_frame_ms"; done))" 500 "ms"
  row "exec to the first score frame, $kind shader cache" \
    "$(median_of $(for r in $(seq "$startup_runs"); do val "start-$kind-$r.w1.first_frame_ms"; done))" 500 "ms"
done
echo "resident memory after set-up, score 1920x1080 (MB; reference for anonymous: 150 MB)"
row "anonymous (RssAnon)" "$(val keys.RssAnon_mb)" 150 "MB"
row "file-backed (RssFile)" "$(val keys.RssFile_mb)" "" "MB"
row "shared memory (RssShmem)" "$(val keys.RssShmem_mb)" "" "MB"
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
late_run=keys
[ "$whole_piece" = 0 ] || late_run=piece
echo "late audio callbacks over the $late_run run, $(val "$late_run.late.seconds") s (ours, client Velmoor, against an idle client on the same server)"
ours_late=$(val "$late_run.late.ours") idle_late=$(val "$late_run.late.idle")
printf "  %-50s %10s %10s\n" "cycles the server found the client unfinished" "$ours_late" "$idle_late"
printf "  %-50s %10s\n" "the server's own late cycles" "$(val "$late_run.late.server")"
printf "  %-50s %10s\n" "idle client: callbacks, late starts, long gaps, xruns" \
  "$(val "$late_run.idle.callbacks"), $(val "$late_run.idle.late_starts"), $(val "$late_run.idle.long_gaps"), $(val "$late_run.idle.xruns")"
echo "load averages (1, 5, 15 min) before the runs: $load_before; after: $load_after"
echo "a recorded stop: the worst gap between two audio callbacks, from the stop to 0.5 s after its reset (ms; reference: one 2048-frame buffer)"
row "the take on this disk" "$(val stopgap.fast_ms)" 46.44 "ms"
row "every write to the take slowed by 50 ms" "$(val stopgap.slow_ms)" 46.44 "ms"
