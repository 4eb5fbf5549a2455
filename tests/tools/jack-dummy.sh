# Sourced by test scripts: starts a JACK server with the dummy driver, exports
# JACK_DEFAULT_SERVER for the clients, and stops it on exit. Tests that use it
# hold the "jack" resource lock. Usage: start_jack_dummy <inputs>
# A server killed outright leaves its entry in JACK's registry of servers, and
# once that small registry is full no server starts. With no server running
# the entries are all stale: clear them.
clear_stale_jack() {
  pgrep -x jackd >/dev/null 2>&1 && return 0
  rm -rf /dev/shm/jack-shm-registry /dev/shm/jack_* /dev/shm/jack-* 2>/dev/null || true
}

start_jack_dummy() {
  local inputs=${1:-2}
  clear_stale_jack
  # One name for every test: a server that died uncleanly leaves its entry in
  # JACK's small registry of servers, and a fresh name each time would fill it.
  export JACK_DEFAULT_SERVER="velmoor-test"
  export JACK_NO_START_SERVER=1
  jackd -n "$JACK_DEFAULT_SERVER" -r -d dummy -r 44100 -p 2048 -C "$inputs" -P 2 >"${JACK_LOG:-/dev/null}" 2>&1 &
  jack_pid=$!
  for _ in $(seq 100); do
    jack_lsp >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "the JACK dummy server did not start" >&2
  return 1
}

stop_jack_dummy() {
  if [ -n "${jack_pid:-}" ]; then
    kill "$jack_pid" 2>/dev/null || true
    wait "$jack_pid" 2>/dev/null || true
    jack_pid=
  fi
}
