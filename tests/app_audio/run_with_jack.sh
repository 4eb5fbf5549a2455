#!/usr/bin/env bash
# Runs the audio test against a JACK dummy server of its own; when the test
# fails, what the server said follows its output.
# Usage: run_with_jack.sh <capture ports> <test program>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tools/jack-dummy.sh"
trap stop_jack_dummy EXIT
trap 'exit 143' TERM INT HUP
start_jack_dummy "$1"
status=0
"$2" || status=$?
if [ "$status" -ne 0 ]; then
  echo "--- the JACK server said:"
  cat "$jack_log_file"
fi
exit "$status"
