#!/usr/bin/env bash
# Runs the audio test against a JACK dummy server of its own.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tools/jack-dummy.sh"
trap stop_jack_dummy EXIT
trap 'exit 143' TERM INT HUP
start_jack_dummy 2
"$1"
