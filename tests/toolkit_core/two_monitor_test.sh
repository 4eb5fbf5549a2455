#!/bin/sh
# Runs the two-monitor window tests on an X server of their own: Xorg with
# the dummy driver, two outputs side by side (1920x1080, then 1280x720).
# Usage: two_monitor_test.sh <toolkit_core_test>. Exit 77 means skipped.
here=$(cd "$(dirname "$0")" && pwd)
exec sh "$here/../tools/xorg-dummy-monitors.sh" 1920x1080,1280x720 \
  env TOOLKIT_TWO_MONITORS=1 "$1" --gtest_filter='TwoMonitorTest.*'
