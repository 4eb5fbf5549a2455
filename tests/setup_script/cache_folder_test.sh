#!/usr/bin/env bash
# The set-up's cache folder under the set-up's own strict shell options, for
# each way the environment may come: no HOME at all must not stop it.
set -euo pipefail
top=$1
failures=0
check() {
  local name=$1 expected=$2
  shift 2
  local got
  got=$(env -u HOME -u VELMOOR_CACHE "$@" bash -euo pipefail -c '. "$0/tools/cache-folder.sh"; echo "$cache"' "$top" 2>&1) || true
  if [ "$got" = "$expected" ]; then
    echo "ok: $name"
  else
    echo "FAIL: $name: expected $expected, got $got"
    failures=$((failures + 1))
  fi
}
check "no HOME" /var/cache/velmoor
check "an empty HOME" /var/cache/velmoor HOME=
check "HOME set" /home/performer/.cache/velmoor HOME=/home/performer
check "VELMOOR_CACHE without HOME" /srv/cache VELMOOR_CACHE=/srv/cache
check "VELMOOR_CACHE before HOME" /srv/cache VELMOOR_CACHE=/srv/cache HOME=/home/performer
[ "$failures" -eq 0 ]
