# Sourced by the test scripts: a JACK server with the dummy driver for one
# test, and the clean-up that leaves no server, registry entry or shared
# memory behind. Also a command: `bash jack-dummy.sh clear NAME` clears one
# server name (for tests that start jackd themselves).
#
# Every server of one test run has the run's name: tools/test.sh sets
# VELMOOR_JACK_SERVER and clears that name when the run ends; a script run
# on its own takes a name of its own and clears it when it stops. So two runs
# on one machine never meet on one server. Within a run, tests that start a
# server hold ctest's "jack" resource lock.
#
# A server killed outright leaves its entry in JACK's small registry of
# servers (a handful per machine), its socket, semaphores and shared memory.
# A server started later under the same name takes the entry over, releases
# the shared memory of dead servers and, stopped cleanly, removes the rest.

jack_registry=/dev/shm/jack-shm-registry

# Numbers of the running jackd processes started with `-n NAME`.
jack_server_pids() {
  local name=$1 file pid i
  local -a args
  for file in /proc/[0-9]*/cmdline; do
    pid=${file#/proc/}
    pid=${pid%/cmdline}
    args=()
    mapfile -d '' -t args 2>/dev/null <"$file" || continue
    [ "${#args[@]}" -gt 2 ] && [ "${args[0]##*/}" = jackd ] || continue
    for ((i = 1; i < ${#args[@]} - 1; i++)); do
      if [ "${args[$i]}" = -n ] && [ "${args[$((i + 1))]}" = "$name" ]; then
        echo "$pid"
        break
      fi
    done
  done
}

# Whether a process runs; a zombie (ended, not yet reaped) does not.
process_runs() {
  local state
  state=$(sed -E 's/^[0-9]+ \(.*\) (.).*/\1/' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# Ends a process: a polite TERM, then KILL after 5 s. Reaps it if it is ours.
end_process() {
  local pid=$1
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do
    process_runs "$pid" || break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# Waits up to `seconds` for the server NAME to take clients; false if it did
# not, or if the process `pid` (the server, when given) ended.
wait_for_jack_server() {
  local name=$1 seconds=$2 pid=${3:-}
  local deadline=$((SECONDS + seconds))
  while [ "$SECONDS" -lt "$deadline" ]; do
    JACK_DEFAULT_SERVER=$name JACK_NO_START_SERVER=1 timeout 5 jack_lsp >/dev/null 2>&1 && return 0
    if [ -n "$pid" ] && ! process_runs "$pid"; then return 1; fi
    sleep 0.1
  done
  return 1
}

# Leaves nothing of the server name NAME: no server, registry entry, socket,
# semaphore or shared memory of a dead server.
clear_jack_name() {
  local name=$1 pid uid
  uid=$(id -u)
  for pid in $(jack_server_pids "$name"); do end_process "$pid"; done
  # The entry of a server killed outright: one started under the name takes
  # it over and, stopped once it is up, removes it. It refuses to start while
  # the dead server is not yet reaped (a zombie still counts as running).
  local deadline=$((SECONDS + 15))
  while grep -aqF "jack-$uid:$name:" "$jack_registry" 2>/dev/null; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "could not clear the JACK server name $name from JACK's registry" >&2
      break
    fi
    JACK_NO_START_SERVER=1 jackd -n "$name" -r -d dummy -r 44100 -p 2048 -C 2 -P 2 >/dev/null 2>&1 &
    pid=$!
    wait_for_jack_server "$name" 10 "$pid" || sleep 0.2
    end_process "$pid"
  done
  rm -f "/dev/shm/jack_${name}_"* "/dev/shm/jack_sem.${uid}_${name}_"* 2>/dev/null || true
}

# For tools/test.sh: names this run's servers, and clears the names of
# earlier runs, and of tests run on their own, whose process is gone.
jack_run_begin() {
  export VELMOOR_JACK_SERVER="velmoor-run-$$"
  local uid entry name owner
  uid=$(id -u)
  [ -f "$jack_registry" ] || return 0
  for entry in $(grep -aoE "jack-$uid:(velmoor-run|velmoor-script|toolkit-core)-[0-9]+:" "$jack_registry" | sort -u); do
    name=${entry#jack-"$uid":}
    name=${name%:}
    owner=${name##*-}
    kill -0 "$owner" 2>/dev/null || clear_jack_name "$name"
  done
}

jack_run_end() { clear_jack_name "$VELMOOR_JACK_SERVER"; }

# Starts this run's server with the dummy driver (`inputs` capture channels,
# 2 playback, 2048 frames at `rate`, 44100 Hz by default), exports
# JACK_DEFAULT_SERVER for the clients, and waits until it takes clients. The
# caller stops it with stop_jack_dummy (on EXIT).
start_jack_dummy() {
  local inputs=${1:-2} rate=${2:-44100}
  if [ -z "${VELMOOR_JACK_SERVER:-}" ]; then
    export VELMOOR_JACK_SERVER="velmoor-script-$$"
  fi
  export JACK_DEFAULT_SERVER=$VELMOOR_JACK_SERVER
  export JACK_NO_START_SERVER=1
  # What an earlier test of this run left if it was killed.
  clear_jack_name "$JACK_DEFAULT_SERVER"
  jack_log_file=${JACK_LOG:-$(mktemp)}
  # A long client timeout (-t, ms): on a loaded machine the default half
  # second lets a client's connection fail now and then.
  jackd -n "$JACK_DEFAULT_SERVER" -r -t 5000 -d dummy -r "$rate" -p 2048 -C "$inputs" -P 2 >"$jack_log_file" 2>&1 &
  jack_pid=$!
  wait_for_jack_server "$JACK_DEFAULT_SERVER" 15 "$jack_pid" && return 0
  echo "waited in vain for the JACK dummy server $JACK_DEFAULT_SERVER to take clients; it said:" >&2
  cat "$jack_log_file" >&2
  return 1
}

stop_jack_dummy() {
  if [ -n "${jack_pid:-}" ]; then
    end_process "$jack_pid"
    jack_pid=
  fi
  [ -n "${JACK_DEFAULT_SERVER:-}" ] && clear_jack_name "$JACK_DEFAULT_SERVER"
  if [ -n "${jack_log_file:-}" ] && [ -z "${JACK_LOG:-}" ]; then rm -f "$jack_log_file"; fi
  return 0
}

if [ "${BASH_SOURCE[0]}" = "$0" ] && [ "${1:-}" = clear ] && [ -n "${2:-}" ]; then
  clear_jack_name "$2"
fi
