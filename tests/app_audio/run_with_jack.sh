#!/usr/bin/env bash
# Runs the audio test against a JACK dummy server of its own.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tools/jack-dummy.sh"
trap stop_jack_dummy EXIT
start_jack_dummy 2
"$1"
