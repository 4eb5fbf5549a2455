#!/usr/bin/env bash
# Builds the program and starts it. Without a display it runs on a virtual
# display of its own and saves a screenshot of it every few seconds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/build.sh" velmoor
app="$top/build/Velmoor/bin/velmoor"
if [ "$(id -u)" -eq 0 ]; then
  echo "run: running as root: takes go to root's Desktop and sound to root's audio session; run it as yourself for yours"
fi

if [ -n "${DISPLAY:-}" ]; then
  exec "$app"
fi

. "$top/tools/xvfb.sh"
start_xvfb

"$app" &
app_pid=$!
trap 'kill $app_pid 2>/dev/null; stop_xvfb; wait 2>/dev/null || true' EXIT INT TERM
shot="$top/build/screen.png"
echo "No display: the program runs on the virtual display $DISPLAY; a screenshot is saved to $shot every 5 s. Ctrl-C ends it."
while kill -0 $app_pid 2>/dev/null; do
  sleep 5
  import -window root "$shot" 2>/dev/null || true
done
wait $app_pid
