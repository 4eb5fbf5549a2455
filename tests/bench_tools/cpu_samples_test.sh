#!/usr/bin/env bash
# The benchmark's reader of CPU samples (bench_frame_log cpu): CPU per score
# frame is summed over the steps between two samples of one section, leaving
# out a step across a hold (CPU with no frames) and one across a change of
# section; ".late" keeps the steps inside the last seconds of a section.
# Usage: cpu_samples_test.sh <bench_frame_log>
set -euo pipefail
reader=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Columns: score frames, ns, CPU ms of the process, renderer, main thread,
# rest, section tag. One second is 1e9 ns.
cat >"$work/samples" <<'SAMPLES'
0 0 0 0 0 0 -1
10 1000000000 5000 0 0 0 -1
10 1000000000 5000 0 0 0 0
70 2000000000 5600 400 150 50 0
hold
70 4000000000 5800 450 200 150 0
130 5000000000 6400 850 350 200 0
190 6000000000 7900 1850 550 500 1
250 7000000000 8800 2450 850 500 1
250 7000000000 8800 2450 850 500 2
310 12000000000 9400 2750 1050 600 2
370 17000000000 10600 3550 1250 800 2
430 22000000000 12400 4750 1550 1100 2
SAMPLES
"$reader" cpu "$work/samples" run 10 >"$work/out"

# key, expected value, why
while IFS='|' read -r key want why; do
  got=$(sed -n "s/^$key=//p" "$work/out")
  if [ "$got" != "$want" ]; then
    echo "FAIL: $key is '$got', not $want: $why"
    failures=$((failures + 1))
  fi
done <<'CASES'
run.w1.s0.cpu_frames|120|two steps of 60 frames; the held step has none
run.w1.s0.cpu_ms|10.00|1200 ms over 120 frames: the 200 ms while held left out
run.w1.s0.renderer_cpu_ms|6.67|400 + 400 ms of the renderer's threads
run.w1.s0.main_cpu_ms|2.50|150 + 150 ms of the main thread
run.w1.s0.other_cpu_ms|0.83|50 + 50 ms of the rest
run.w1.s0.cpu_wall_s|2.0|two seconds of frames, not the two held
run.w1.s1.cpu_frames|60|one step; the step from section 0 to 1 belongs to neither
run.w1.s1.cpu_ms|15.00|900 ms over 60 frames
run.w1.s2.cpu_frames|180|three steps of section 2
run.w1.s2.cpu_ms|20.00|3600 ms over 180 frames
run.w1.s2.late.cpu_frames|120|the steps that start inside its last 10 s
run.w1.s2.late.cpu_ms|25.00|3000 ms over 120 frames: the heavy end of the section
run.w1.s2.late.cpu_wall_s|10.0|ten seconds
CASES
if grep -q '^run.w1.s-1' "$work/out"; then
  echo "FAIL: frames of no section were counted"
  failures=$((failures + 1))
fi
[ "$failures" = 0 ] || { echo "--- the reader said:"; cat "$work/out"; exit 1; }
echo "all cases hold"
