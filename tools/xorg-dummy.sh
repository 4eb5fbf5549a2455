# Sourced by the scripts that need a display with several monitors: Xorg with
# the dummy driver on a free display number, its screen as large as asked, so
# that xrandr can then lay out its outputs. Needs root. POSIX sh.
#   start_xorg_dummy <screen width> <screen height> <scratch folder>
# exports DISPLAY, leaves the server's process number in $xorg_pid and
# returns 1 when no server came up (its output is in <folder>/xorg.out).
# The caller stops it with stop_xorg_dummy.
start_xorg_dummy() {
  xorg_display=
  for n in $(seq 150 199); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then xorg_display=":$n"; break; fi
  done
  [ -n "$xorg_display" ] || { echo "no free display number" >&2; return 1; }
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
  Xorg "$xorg_display" -noreset -nolisten tcp -config "$3/xorg.conf" -logfile "$3/xorg.log" >"$3/xorg.out" 2>&1 &
  xorg_pid=$!
  export DISPLAY="$xorg_display"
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
