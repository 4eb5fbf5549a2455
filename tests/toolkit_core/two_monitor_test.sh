#!/bin/sh
# Runs the two-monitor window tests on an X server of their own: Xorg with
# the dummy driver, two outputs side by side (1920x1080, then 1280x720).
# Usage: two_monitor_test.sh <toolkit_core_test>. Exit 77 means skipped.
set -u
test_program=$1

if ! command -v Xorg >/dev/null 2>&1 || [ ! -f /usr/lib/xorg/modules/drivers/dummy_drv.so ]; then
  echo "Xorg or its dummy driver is not installed: skipped"
  exit 77
fi
if [ "$(id -u)" != 0 ]; then
  echo "Xorg with a configuration of our own needs root: skipped"
  exit 77
fi

folder=$(mktemp -d)
cat >"$folder/xorg.conf" <<'CONF'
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
    Virtual 3840 1080
  EndSubSection
EndSection
CONF

# Xorg takes a free display number itself and writes it to fd 3: two runs
# side by side never pick the same one.
Xorg -displayfd 3 -noreset -nolisten tcp -config "$folder/xorg.conf" -logfile "$folder/xorg.log" \
  3>"$folder/display" >"$folder/xorg.out" 2>&1 &
xorg=$!
stop() {
  kill "$xorg" 2>/dev/null
  wait "$xorg" 2>/dev/null
  rm -rf "$folder"
}
trap stop EXIT
trap 'exit 143' TERM INT HUP

up=
for _ in $(seq 100); do
  if [ -s "$folder/display" ]; then
    export DISPLAY=":$(tr -d '[:space:]' <"$folder/display")"
    if xrandr >/dev/null 2>&1; then up=1; break; fi
  fi
  kill -0 "$xorg" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$up" ]; then
  # A machine that cannot run a second X server is not a fault of ours.
  echo "Xorg did not start here: skipped"; tail -20 "$folder/xorg.out"
  exit 77
fi
xrandr --output DUMMY0 --mode 1920x1080 --pos 0x0 &&
  xrandr --addmode DUMMY1 1280x720 &&
  xrandr --output DUMMY1 --mode 1280x720 --pos 1920x0 || { echo "could not set up two outputs"; exit 1; }
# A full query makes the server probe its outputs again; without it, clients
# that read the current configuration (as GLFW does) still see one monitor.
xrandr --listmonitors | grep -q '^Monitors: 2' || { echo "the server does not show two monitors"; exit 1; }

TOOLKIT_TWO_MONITORS=1 "$test_program" --gtest_filter='TwoMonitorTest.*'
