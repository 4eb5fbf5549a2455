#!/bin/sh
# The program's windows on three monitors of an X server of their own:
# 1400x900, 800x600 and 1280x720 side by side. Exit 77 means skipped.
# Usage: three_displays_test.sh <startup_displays_test>
here=$(cd "$(dirname "$0")" && pwd)
exec sh "$here/../tools/xorg-dummy-monitors.sh" 1400x900,800x600,1280x720 \
  env VELMOOR_THREE_DISPLAYS=1 "$1"
