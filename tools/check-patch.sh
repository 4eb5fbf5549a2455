#!/bin/bash
# Opens a patch in Debian's own pd (no GUI, no audio device, run as fast as it
# goes) under a small driver patch that plays the application's part: DSP on,
# open, every message of the vocabulary, the test tone, the input gain to 0,
# close and reopen with the levels right after, quit. Fails on any error line
# from pd and on whatever the chosen mode expects of the patch:
#   real        the live patch: analysis and meters come back and make sense
#   spy         the test patch that prints what it receives
#   spy-voices  the spy that also sends settable voices and meters
# Usage: check-patch.sh real|spy|spy-voices PATCH.pd [pd program]
set -u
mode=$1
patch=$2
pd=${3:-pd}
case "$mode" in real|spy|spy-voices) ;; *) echo "unknown mode $mode" >&2; exit 2;; esac
[ -f "$patch" ] || { echo "no patch $patch" >&2; exit 2; }
command -v "$pd" > /dev/null || { echo "no $pd program" >&2; exit 2; }

dir=$(cd "$(dirname "$patch")" && pwd)
name=$(basename "$patch")
# The folder travels inside a Pd message, where a space would split it.
case "$dir/$name" in *" "*) echo "the patch path must not contain a space: $dir/$name" >&2; exit 2;; esac
work=$(mktemp -d)
# CHECK_PATCH_KEEP=1 keeps the driver and pd's output for a look.
[ -n "${CHECK_PATCH_KEEP:-}" ] && echo "work folder: $work" || trap 'rm -rf "$work"' EXIT

# What the application sends, one "receive key value" a line.
vocabulary=(
  "TO_PD stop 1" "TO_PD start 1" "TO_PD playval 0" "TO_PD playval 1" "TO_PD record 1"
  "TO_PD width 1280" "TO_PD height 720" "TO_PD desktop /tmp/Desktop"
  "TO_PD section 0" "TO_PD section 1" "TO_PD section 2"
  "TO_PD_RANGES lopitch 55" "TO_PD_RANGES hipitch 91" "TO_PD_RANGES amploF 0"
  "TO_PD_LEVS inputlev 1" "TO_PD_LEVS masterlev 1" "TO_PD_LEVS ampinstlev 0.2" "TO_PD_LEVS fxlev 1"
  "TO_PD_LEVS rvblev 80" "TO_PD_LEVS rvbwetlev 0.8" "TO_PD_LEVS rvbdrylev 0.9" "TO_PD_LEVS testtoggle 0"
  "TO_PD_DURS sect0dur 205000" "TO_PD_DURS sect1dur 180000" "TO_PD_DURS sect2dur 250000"
)
for i in 0 1 2 3 4 5 6 7; do vocabulary+=("TO_PD_XV xpo$i $((128 * (i + 1)))"); done
vocabulary+=("TO_PD_XV startsound0time 175000" "TO_PD_XV startsound1time 360000")
for i in 0 1 2 3 4 5 6; do vocabulary+=("CURVESONOFF c$i 1" "CURVESONOFF c$i 0"); done
tone=("TO_PD_LEVS testtoggle 1")
[ "$mode" != real ] && tone+=("TO_PD spyvoices 3 42 70.5")
gain0=("TO_PD_LEVS inputlev 0")
reset=("TO_PD_LEVS inputlev 1" "TO_PD_LEVS fxlev 1" "TO_PD_LEVS ampinstlev 0.2" "TO_PD_LEVS masterlev 1"
  "TO_PD_LEVS rvblev 80" "TO_PD_LEVS rvbwetlev 0.8" "TO_PD_LEVS rvbdrylev 0.9")
sends=(inlev amplev fxLlev fxRlev masterlevL masterlevR)
for i in 0 1 2 3 4 5 6 7; do sends+=("Amplitude$i" "Pitch$i"); done

# Pd message text: each line as a list to its receive name.
as_lists() { local l; for l in "$@"; do printf ' \\; %s list %s' "${l%% *}" "${l#* }"; done; }

{
  echo "#N canvas 0 0 600 400 12;"
  echo "#X obj 10 10 loadbang;"                                              # 0
  echo "#X obj 10 200 print check;"                                          # 1
  echo "#X msg 10 40 mark open \\; pd dsp 1 \\; pd open $name $dir;"          # 2
  echo "#X obj 100 40 delay 300;"                                            # 3
  echo "#X msg 100 70 mark vocabulary$(as_lists "${vocabulary[@]}");"        # 4
  echo "#X obj 200 40 delay 600;"                                            # 5
  echo "#X msg 200 70 mark silence;"                                         # 6
  echo "#X obj 300 40 delay 1000;"                                           # 7
  echo "#X msg 300 70 mark tone$(as_lists "${tone[@]}");"                    # 8
  echo "#X obj 400 40 delay 2000;"                                           # 9
  echo "#X msg 400 70 mark gain0$(as_lists "${gain0[@]}");"                  # 10
  echo "#X obj 500 40 delay 2500;"                                           # 11
  echo "#X msg 500 70 mark reopen \\; pd-$name menuclose 0 \\; pd open $name $dir$(as_lists "${reset[@]}");"  # 12
  echo "#X obj 600 40 delay 3000;"                                           # 13
  echo "#X msg 600 70 mark end \\; pd quit;"                                 # 14
  n=15
  for s in "${sends[@]}"; do
    echo "#X obj 10 300 r $s;"
    echo "#X obj 10 330 list prepend $s;"
    echo "#X obj 10 360 list trim;"
  done
  echo "#X connect 0 0 2 0;"
  for d in 3 5 7 9 11 13; do echo "#X connect 0 0 $d 0;"; echo "#X connect $d 0 $((d + 1)) 0;"; done
  for m in 2 4 6 8 10 12 14; do echo "#X connect $m 0 1 0;"; done
  for s in "${sends[@]}"; do
    echo "#X connect $n 0 $((n + 1)) 0;"
    echo "#X connect $((n + 1)) 0 $((n + 2)) 0;"
    echo "#X connect $((n + 2)) 0 1 0;"
    n=$((n + 3))
  done
} > "$work/driver.pd"

timeout 60 "$pd" -noprefs -nogui -stderr -batch -r 44100 -inchannels 2 -outchannels 2 -noaudio \
  -open "$work/driver.pd" > "$work/out.txt" 2>&1
status=$?
failed=0
fail() { echo "FAIL ($name, $mode): $*"; failed=1; }
[ $status -eq 0 ] || fail "pd ended with status $status"
grep -q "^check: mark end" "$work/out.txt" || fail "the run did not reach its end"
if grep -Ei "error|couldn't create|can't|no such|no method|bad arg|warning|unknown|overflow|DSP loop" \
    "$work/out.txt" > "$work/errors.txt"; then
  fail "pd reported:"; sed 's/^/    /' "$work/errors.txt" | head -20
fi

# The last value of NAME within a phase (between two marks), or "none".
last_in() { awk -v from="$1" -v to="$2" -v n="$3" '
  $0 == "check: mark " from {on = 1; next} $0 == "check: mark " to {on = 0}
  on && $2 == n {v = $3} END {print (v == "" ? "none" : v)}' "$work/out.txt"; }
# How many values of NAME in a phase lie in [lo, hi].
count_in() { awk -v from="$1" -v to="$2" -v n="$3" -v lo="$4" -v hi="$5" '
  $0 == "check: mark " from {on = 1; next} $0 == "check: mark " to {on = 0}
  on && $2 == n && $3 + 0 >= lo + 0 && $3 + 0 <= hi + 0 {c++} END {print c + 0}' "$work/out.txt"; }
above() { awk -v a="$1" -v b="$2" 'BEGIN {exit !(a != "none" && a + 0 > b + 0)}'; }

if [ "$mode" != spy ]; then
  for s in "${sends[@]}"; do
    [ "$(count_in reopen end "$s" -1e9 1e9)" -gt 0 ] || fail "nothing on $s after the reopen"
  done
  # 500 ms after the reopen: one patch sending, not the closed one as well.
  n=$(count_in reopen end inlev -1e9 1e9)
  [ "$n" -le 15 ] || fail "$n inlev values in 500 ms after the reopen: the closed patch still sends"
fi

if [ "$mode" = real ]; then
  for i in 0 1 2 3 4 5 6 7; do
    [ "$(count_in silence tone "Amplitude$i" 1e-9 1e9)" -eq 0 ] || fail "Amplitude$i positive in silence"
    [ "$(count_in silence tone "Pitch$i" 1e-9 1e9)" -eq 0 ] || fail "Pitch$i positive in silence"
    p=$(last_in tone gain0 "Pitch$i"); a=$(last_in tone gain0 "Amplitude$i")
    awk -v p="$p" 'BEGIN {exit !(p != "none" && p > 68.7 && p < 69.3)}' || fail "Pitch$i of the 440 Hz tone is $p"
    above "$a" 30 || fail "Amplitude$i of the tone is $a, not above 30"
  done
  for m in inlev amplev fxLlev fxRlev masterlevL masterlevR; do
    above "$(last_in tone gain0 $m)" 50 || fail "$m of the tone is $(last_in tone gain0 $m)"
  done
  [ "$(last_in gain0 reopen inlev)" = 0 ] || fail "inlev is $(last_in gain0 reopen inlev) with the input gain at 0"
  above "$(last_in gain0 reopen amplev)" 50 || fail "amplev followed the input gain"
  above "$(last_in tone gain0 inlev)" "$(last_in tone gain0 amplev)" ||
    fail "the input send is not above the instrument strip at gains 1 and 0.2"
else
  # The spy prints every list it receives, in order, and "open" on each opening.
  expected=("open" "${vocabulary[@]}" "${tone[@]}" "${gain0[@]}" "open" "${reset[@]}")
  printf '%s\n' "${expected[@]}" > "$work/expected.txt"
  sed -n 's/^spy: //p' "$work/out.txt" > "$work/spy.txt"
  diff "$work/expected.txt" "$work/spy.txt" > "$work/diff.txt" || {
    fail "the spy printed other lines than it received:"; sed 's/^/    /' "$work/diff.txt" | head -20; }
  if [ "$mode" = spy-voices ]; then
    [ "$(last_in tone gain0 Amplitude3)" = 42 ] || fail "spyvoices did not set Amplitude3"
    [ "$(last_in tone gain0 Pitch3)" = 70.5 ] || fail "spyvoices did not set Pitch3"
    [ "$(last_in tone gain0 Amplitude0)" = 50 ] || fail "Amplitude0 is not its default 50"
  fi
fi

[ $failed -eq 0 ] && echo "ok ($name, $mode)"
exit $failed
