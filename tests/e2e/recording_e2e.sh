#!/usr/bin/env bash
# The real program with the real patch and a JACK dummy server, as a
# performer records a take: 'r', space, a few seconds, escape. The take lands
# in the desktop folder (here one with a space in its name, made by the
# patch) as two files, the stereo master and the mono dry instrument beside
# it, each complete: a finished header that declares exactly the data that
# follows, and Pd reads it back.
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
take=$(find "$desk" -maxdepth 1 -name 'velmoor-take-*.wav' ! -name '*-dry.wav' | head -n 1)
[ -n "$take" ] || fail "no take in $desk"
dry=${take%.wav}-dry.wav
[ -f "$dry" ] || fail "no dry file beside $take"
# A few seconds: until the writer has put 3 s on disk (2 channels, 4 bytes).
for _ in $(seq 300); do
  [ "$(stat -c %s "$take")" -gt $((3 * 44100 * 8)) ] && break
  sleep 0.05
done
press Escape
expect_exit_zero
grep -q "^_mainplus: take closed: .*-dry.wav" "$work/out.txt" || fail "no line for the closed take"
[ "$(find "$desk" -maxdepth 1 -name 'velmoor-take-*' | wc -l)" = 2 ] || fail "not one take of two files in $desk"

# Pd reads a file of the take back into $work/read.txt: its frames, then its
# rate, header size, channels and bytes per sample. (No subshells here: a
# failure must end the script.)
read_back() {
  local name
  name=$(basename "$1")
  cat > "$work/read.pd" <<PD
#N canvas 0 0 400 300 12;
#X obj 10 10 loadbang;
#X msg 10 40 read -resize -maxsize 1e+08 $name a b;
#X obj 10 70 soundfiler;
#X obj 10 100 print frames;
#X obj 100 100 print info;
#X obj 200 10 table a;
#X obj 200 40 table b;
#X connect 0 0 1 0;
#X connect 1 0 2 0;
#X connect 2 0 3 0;
#X connect 2 1 4 0;
PD
  cp "$1" "$work/$name"
  (cd "$work" && timeout 30 "$pd" -noprefs -nogui -noaudio -stderr -batch -open read.pd -send "pd quit") \
    > "$work/read.txt" 2>&1 || fail "pd could not read $name: $(cat "$work/read.txt")"
  awk '/^frames:/{f=$2} /^info:/{i=$2" "$3" "$4" "$5} END{print f, i}' "$work/read.txt" > "$work/read.info"
}
le32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }

# Each file: its channels as 32-bit float at 44100 Hz, at least 3 s, and a
# header that declares exactly what the file holds. Sets $frames.
check_file() {  # file channels
  local rate head channels bytes size
  read_back "$1"
  read -r frames rate head channels bytes < "$work/read.info" || true
  [ -n "$frames" ] || fail "pd read no frames of $1: $(cat "$work/read.txt")"
  [ "$rate" = 44100 ] && [ "$channels" = "$2" ] && [ "$bytes" = 4 ] ||
    fail "$(basename "$1"): format $rate $head $channels $bytes"
  [ "$frames" -ge $((3 * 44100)) ] || fail "only $frames frames in $(basename "$1")"
  size=$(stat -c %s "$1")
  [ "$(le32 "$1" 4)" = $((size - 8)) ] || fail "$(basename "$1"): RIFF size $(le32 "$1" 4) of a $size-byte file"
  [ "$(le32 "$1" $((head - 4)))" = $((size - head)) ] ||
    fail "$(basename "$1"): the header declares $(le32 "$1" $((head - 4))) data bytes, the file holds $((size - head))"
  [ "$frames" = $(((size - head) / (4 * $2))) ] || fail "pd read $frames frames of $(basename "$1")"
}
check_file "$dry" 1
dry_frames=$frames
check_file "$take" 2
[ "$frames" = "$dry_frames" ] || fail "the master holds $frames frames, the dry file $dry_frames"
echo "recording end to end: ok ($frames frames in each file)"
