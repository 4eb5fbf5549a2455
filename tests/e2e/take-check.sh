# Sourced by the take tests after program-run.sh: a recorded run of the
# program as it ships, and checks of a take's two files read from the bytes
# on disk.

le32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
le16() { od -An -tu2 -j "$2" -N2 "$1" | tr -d ' '; }

# "channels frame-bytes data-start declared-bytes bytes-on-disk riff-size
# file-size" of a WAV file, or "bad".
wav_info() {
  local f=$1 size off id len channels= align=
  size=$(stat -c %s "$f")
  [ "$size" -ge 12 ] && [ "$(head -c 4 "$f")" = RIFF ] || { echo bad; return 0; }
  off=12
  while [ $((off + 8)) -le "$size" ]; do
    id=$(dd if="$f" bs=1 skip="$off" count=4 2>/dev/null)
    len=$(le32 "$f" $((off + 4)))
    if [ "$id" = "fmt " ]; then
      channels=$(le16 "$f" $((off + 10)))
      align=$(le16 "$f" $((off + 20)))
    elif [ "$id" = data ]; then
      echo "$channels $align $((off + 8)) $len $((size - off - 8)) $(le32 "$f" 4) $size"
      return 0
    fi
    off=$((off + 8 + len + (len & 1)))
  done
  echo bad
}

# Fails unless the file's header declares exactly the whole frames on disk,
# with the channels given. Sets $frames.
expect_exact_header() {  # file channels
  local channels align start declared on_disk riff size
  read -r channels align start declared on_disk riff size <<<"$(wav_info "$1")"
  [ "$channels" != bad ] && [ -n "$on_disk" ] || fail "$(basename "$1"): no WAV header"
  [ "$channels" = "$2" ] || fail "$(basename "$1"): $channels channels, not $2"
  [ "$declared" = "$on_disk" ] || fail "$(basename "$1"): the header declares $declared data bytes, the file holds $on_disk"
  [ $((on_disk % align)) = 0 ] || fail "$(basename "$1"): $on_disk data bytes are not whole $align-byte frames"
  [ "$riff" = $((size - 8)) ] || fail "$(basename "$1"): RIFF size $riff of a $size-byte file"
  frames=$((on_disk / align))
}

# The data bytes a file's header declares (0 for a take left open).
declared_bytes() { local info; info=$(wav_info "$1"); set -- $info; echo "${4:-bad}"; }

now_s() { date +%s.%N; }

# A fresh home whose Desktop folder is given relative ("-takes", so
# $HOME/-takes by the XDG rule, a name the recorder would read as a flag).
fresh_home() {
  rm -rf "$work/home" "$work/config"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
  mkdir -p "$HOME" "$XDG_CONFIG_HOME"
  echo 'XDG_DESKTOP_DIR="-takes"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
  desk="$HOME/-takes"
}

# Finds the program's windows: $control and $score.
find_windows() {
  control=$(window_of_width 850)
  score=$(window_of_width 1280)
  [ -n "$control" ] && [ -n "$score" ] || fail "no control and score window"
}
press() { xdotool windowfocus --sync "$control" key "$1"; }

# 'r', space: a recorded run, until `seconds` of it are on disk. Sets $take,
# $dry and $recording_since (when the take's line was seen).
record_for() {  # seconds
  local line
  press r
  press space
  wait_for_text_in out.txt "_mainplus: recording to "
  recording_since=$(now_s)
  take=$(find "$desk" -maxdepth 1 -name 'velmoor-take-*.wav' ! -name '*-dry.wav' | head -n 1)
  [ -n "$take" ] || fail "no take in $desk"
  dry=${take%.wav}-dry.wav
  [ -f "$dry" ] || fail "no dry file beside $take"
  for _ in $(seq 400); do
    [ "$(stat -c %s "$take")" -gt $(($1 * 44100 * 8)) ] && return 0
    process_runs "$program_pid" || fail "the program ended during the take"
    sleep 0.05
  done
  fail "the take did not reach $1 s on disk"
}

# Both files exact; the master stereo, the dry file mono, as long as each
# other within one buffer (2048 frames); and, when a run's length in
# seconds is given, within half a second of it (the test sees the take's
# start and its own action only so closely).
expect_take() {  # [run seconds]
  local master_frames
  expect_exact_header "$take" 2
  master_frames=$frames
  expect_exact_header "$dry" 1
  local difference=$((master_frames - frames))
  [ "${difference#-}" -le 2048 ] || fail "the master holds $master_frames frames, the dry file $frames"
  if [ -n "${1:-}" ]; then
    awk -v f="$frames" -v s="$1" 'BEGIN { d = f / 44100 - s; exit !(d < 0.5 && d > -0.5) }' ||
      fail "the take holds $frames frames ($(awk -v f="$frames" 'BEGIN{printf "%.2f", f/44100}') s) of a $1 s run"
  fi
}

seconds_since() { awk -v a="$1" -v b="$(now_s)" 'BEGIN { printf "%.3f", b - a }'; }
