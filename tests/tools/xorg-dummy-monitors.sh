#!/bin/sh
# Runs a command on an X server of its own with several monitors: Xorg with
# the dummy driver, one output per size given, side by side from x = 0 in
# the order given. Exit 77 means skipped (no Xorg, not root, or no second
# X server possible on this machine); otherwise the command's own status.
# Usage: xorg-dummy-monitors.sh WxH[,WxH...] command [argument...]
set -u
sizes=$1
shift

if ! command -v Xorg >/dev/null 2>&1 || [ ! -f /usr/lib/xorg/modules/drivers/dummy_drv.so ]; then
  echo "Xorg or its dummy driver is not installed: skipped"
  exit 77
fi
if [ "$(id -u)" != 0 ]; then
  echo "Xorg with a configuration of our own needs root: skipped"
  exit 77
fi

# The desktop holds every output side by side.
total_width=0
max_height=0
count=0
for size in $(echo "$sizes" | tr ',' ' '); do
  w=${size%x*}
  h=${size#*x}
  total_width=$((total_width + w))
  [ "$h" -gt "$max_height" ] && max_height=$h
  count=$((count + 1))
done

folder=$(mktemp -d)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tools/xorg-dummy.sh"
stop() {
  stop_xorg_dummy
  rm -rf "$folder"
}
trap stop EXIT

if ! start_xorg_dummy "$total_width" "$max_height" "$folder"; then
  # A machine that cannot run a second X server is not a fault of ours.
  echo "Xorg did not start here: skipped"; tail -20 "$folder/xorg.out"
  exit 77
fi

x=0
i=0
for size in $(echo "$sizes" | tr ',' ' '); do
  if [ "$i" -gt 0 ]; then
    xrandr --addmode "DUMMY$i" "$size" || { echo "could not give DUMMY$i the mode $size"; exit 1; }
  fi
  xrandr --output "DUMMY$i" --mode "$size" --pos "${x}x0" || { echo "could not set up DUMMY$i as $size"; exit 1; }
  x=$((x + ${size%x*}))
  i=$((i + 1))
done
# A full query makes the server probe its outputs again; without it, clients
# that read the current configuration (as GLFW does) still see one monitor.
xrandr --listmonitors | grep -q "^Monitors: $count" || { echo "the server does not show $count monitors"; exit 1; }

"$@"
