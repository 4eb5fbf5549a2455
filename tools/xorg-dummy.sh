# Sourced by the scripts that need a display with several monitors: Xorg with
# the dummy driver on a display number it picks itself, its screen as large as asked, so
# that xrandr can then lay out its outputs. Needs root. POSIX sh.
#   start_xorg_dummy <screen width> <screen height> <scratch folder>
# exports DISPLAY, leaves the server's process number in $xorg_pid and
# returns 1 when no server came up (its output is in <folder>/xorg.out).
# The caller stops it with stop_xorg_dummy.
start_xorg_dummy() {
  cat >"$3/xorg.conf" <<CONF
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual $1 $2
  EndSubSection
EndSection
CONF
  # The server picks a free display number itself and writes it to fd 3:
  # two runs that chose by looking for a free number could pick the same one.
  : >"$3/display"
  Xorg -displayfd 3 -noreset -nolisten tcp -config "$3/xorg.conf" -logfile "$3/xorg.log" \
    3>"$3/display" >"$3/xorg.out" 2>&1 &
  xorg_pid=$!
  for _ in $(seq 100); do
    [ -s "$3/display" ] && break
    sleep 0.1
  done
  [ -s "$3/display" ] || return 1
  export DISPLAY=":$(tr -d '[:space:]' <"$3/display")"
  for _ in $(seq 100); do
    xrandr >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

stop_xorg_dummy() {
  if [ -n "${xorg_pid:-}" ]; then
    kill "$xorg_pid" 2>/dev/null || true
    wait "$xorg_pid" 2>/dev/null || true
    xorg_pid=
  fi
}
