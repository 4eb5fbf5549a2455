#!/usr/bin/env bash
# Runs the audio test against a JACK dummy server of its own.
# Usage: run_with_jack.sh <capture ports> <test program>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tools/jack-dummy.sh"
trap stop_jack_dummy EXIT
start_jack_dummy "$1"
"$2"
