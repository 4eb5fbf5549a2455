#!/usr/bin/env bash
# The real program with the real patch and a JACK dummy server, as a
# performer records a take: 'r', space, a few seconds, escape. The take lands
# in the desktop folder (here one with a space in its name, made by the
# patch), complete: a finished header over data that Pd reads back.
set -euo pipefail
app_dir=$1   # the built program folder (build/Velmoor)
pd=${2:-pd}  # Debian's pd, to read the take back
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tools/program-run.sh"
command -v "$pd" >/dev/null || fail "no $pd program to read the take"

cp -r "$app_dir" "$work/Velmoor"
export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
echo 'XDG_DESKTOP_DIR="$HOME/My Desk"' > "$XDG_CONFIG_HOME/user-dirs.dirs"
desk="$HOME/My Desk"
start_program

control=
for w in $windows; do
  [ "$(xwininfo -id "$w" | awk '/Width:/{print $2}')" = 850 ] && control=$w
done
[ -n "$control" ] || fail "no control window"
press() { xdotool windowfocus --sync "$control" key "$1"; }

# Waits (bounded) for a line that starts with the text.
wait_for_start() {
  for _ in $(seq 200); do
    grep -q "^$1" "$work/out.txt" && return 0
    sleep 0.05
  done
  fail "waited in vain for a line starting: $1"
}
press r
press space
wait_for_start "_mainplus: recording to "
take=$(find "$desk" -maxdepth 1 -name 'velmoor-take-*.wav' | head -n 1)
[ -n "$take" ] || fail "no take in $desk"
# A few seconds: until the writer has put 3 s on disk (3 channels, 3 bytes).
for _ in $(seq 300); do
  [ "$(stat -c %s "$take")" -gt $((3 * 44100 * 9)) ] && break
  sleep 0.05
done
press Escape
expect_exit_zero
grep -q "^_mainplus: take closed: " "$work/out.txt" || fail "no line for the closed take"
[ "$(find "$desk" -maxdepth 1 -name 'velmoor-take-*.wav' | wc -l)" = 1 ] || fail "not one take in $desk"

# Pd reads the take back: channels, and as many frames as the file holds.
name=$(basename "$take")
cat > "$work/read.pd" <<PD
#N canvas 0 0 400 300 12;
#X obj 10 10 loadbang;
#X msg 10 40 read -resize -maxsize 1e+08 $name a b c;
#X obj 10 70 soundfiler;
#X obj 10 100 print frames;
#X obj 100 100 print info;
#X obj 200 10 table a;
#X obj 200 40 table b;
#X obj 200 70 table c;
#X connect 0 0 1 0;
#X connect 1 0 2 0;
#X connect 2 0 3 0;
#X connect 2 1 4 0;
PD
cp "$take" "$work/$name"
(cd "$work" && timeout 30 "$pd" -noprefs -nogui -noaudio -stderr -batch -open read.pd -send "pd quit") \
  > "$work/read.txt" 2>&1 || fail "pd could not read the take: $(cat "$work/read.txt")"
frames=$(awk '/^frames:/{print $2}' "$work/read.txt")
info=$(awk '/^info:/{print $2, $3, $4, $5}' "$work/read.txt")
[ -n "$frames" ] || fail "pd read no frames: $(cat "$work/read.txt")"
set -- $info   # rate, header size, channels, bytes per sample
[ "$1" = 44100 ] && [ "$3" = 3 ] && [ "$4" = 3 ] || fail "take format: $info"
[ "$frames" -ge $((3 * 44100)) ] || fail "only $frames frames in the take"
# The header is finished: the RIFF size covers the data chunk it declares.
# Pd 0.53's writer counts its 64 KiB writes in whole frames, so with 9-byte
# frames the declared data stops a few frames (under 0.1 %) short of what it
# wrote; what it declares is all there.
le32() { od -An -tu4 -j "$1" -N4 "$take" | tr -d ' '; }
size=$(stat -c %s "$take")
riff=$(le32 4); data=$(le32 40)
[ "$riff" = $((data + 36)) ] || fail "RIFF size $riff does not cover the data chunk of $data bytes"
[ "$frames" = $((data / 9)) ] || fail "pd read $frames frames of a $data-byte data chunk"
on_disk=$(((size - 44) / 9))
[ "$frames" -le "$on_disk" ] && [ $((on_disk - frames)) -le $((on_disk / 1000 + 16)) ] ||
  fail "the header declares $frames frames, the file holds $on_disk"
echo "recording end to end: ok ($frames frames)"
