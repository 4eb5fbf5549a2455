#!/usr/bin/env bash
# The set-up as an ordinary user and as root, with apt, dpkg, npm and the
# user id stood in for by scripts that log each call: an ordinary user's
# set-up never calls apt-get update or install (apt's lock is root's), asks
# for root in one line when a package or the source index is missing, and
# fetches the Pd source and the font into its own cache by itself.
set -euo pipefail
top=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

stubs=$work/stubs
mkdir -p "$stubs"
cat >"$stubs/id" <<'EOF'
#!/bin/sh
if [ "$1" = -u ]; then echo "$STUB_UID"; else exec /usr/bin/id "$@"; fi
EOF
cat >"$stubs/dpkg-query" <<'EOF'
#!/bin/sh
for p in $STUB_MISSING; do [ "$p" = "$3" ] && exit 1; done
printf 'install ok installed'
EOF
cat >"$stubs/apt-cache" <<'EOF'
#!/bin/sh
echo "apt-cache $*" >>"$STUB_LOG"
if [ "$STUB_SOURCE_INDEX" = 1 ]; then printf 'Package: puredata\nVersion: 0.53.1\n'; exit 0; fi
echo "E: You must put some 'deb-src' URIs in your sources.list" >&2
exit 100
EOF
cat >"$stubs/apt-get" <<'EOF'
#!/bin/sh
echo "apt-get $*" >>"$STUB_LOG"
case "$1" in
  source) mkdir -p puredata-0.53.1+ds/src && touch puredata-0.53.1+ds/src/z_libpd.c ;;
esac
EOF
cat >"$stubs/npm" <<'EOF'
#!/bin/sh
echo "npm $*" >>"$STUB_LOG"
mkdir -p package/TTF && echo font >package/TTF/SourceSansPro-Regular.ttf
tar czf source-sans-pro-3.6.0.tgz package && rm -rf package
EOF
chmod +x "$stubs"/*

# name | user id | packages missing | source index there | cache filled |
# exit status | apt-get calls, in order ("-" for none) | a line on stderr that must be there
cases=(
  "user, nothing missing|1000||1|yes|0|-|"
  "user, nothing missing, no source index|1000||0|yes|0|-|"
  "user, empty cache|1000||1|no|0|apt-get source -q puredata|"
  "user, a package missing|1000|jackd2 cmake|1|yes|1|-|installing the Debian packages cmake jackd2 needs root"
  "user, empty cache, no source index|1000||0|no|1|-|deb-src entries that apt-get source puredata reads needs root"
  "user, a package and the source index missing|1000|jackd2|0|no|1|-|jackd2 and adding the deb-src"
  "root, nothing missing|0||1|yes|0|-|"
  "root, a package missing|0|jackd2|1|yes|0|apt-get update -q;apt-get install -y -q --no-install-recommends jackd2|"
)

failures=0
fail() {
  echo "FAIL: $1: $2"
  failures=$((failures + 1))
}
for entry in "${cases[@]}"; do
  IFS='|' read -r name uid missing index filled status calls line <<<"$entry"
  failures_before=$failures
  cache=$work/cache
  rm -rf "$cache" "$work/log" && touch "$work/log"
  if [ "$filled" = yes ]; then
    mkdir -p "$cache/puredata" "$cache/fonts" && touch "$cache/fonts/SourceSansPro-Regular.ttf"
  fi
  got=0
  (cd "$work" && env PATH="$stubs:$PATH" HOME="$work/home" VELMOOR_CACHE="$cache" STUB_UID="$uid" \
    STUB_MISSING="$missing" STUB_SOURCE_INDEX="$index" STUB_LOG="$work/log" \
    bash "$top/tools/setup.sh" >"$work/out" 2>"$work/err") || got=$?

  [ "$got" = "$status" ] || fail "$name" "exit status $got, expected $status ($(cat "$work/err"))"
  apt_calls=$(sed -n 's/^apt-get /&/p' "$work/log" | paste -sd ';' -)
  [ "${apt_calls:--}" = "$calls" ] || fail "$name" "apt-get calls '${apt_calls:--}', expected '$calls'"
  if [ -n "$line" ]; then
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$name" "expected one line on stderr, got: $(cat "$work/err")"
    grep -qF "$line" "$work/err" || fail "$name" "no '$line' in: $(cat "$work/err")"
    grep -qF 'bash tools/setup.sh' "$work/err" || fail "$name" "the line does not say what to run"
  fi
  if [ "$status" = 0 ]; then
    [ -f "$cache/puredata/src/z_libpd.c" ] || [ "$filled" = yes ] || fail "$name" "no Pd source in the cache"
    [ -f "$cache/fonts/SourceSansPro-Regular.ttf" ] || fail "$name" "no font in the cache"
    [ "$filled" = yes ] && grep -q '^npm ' "$work/log" && fail "$name" "fetched the font again"
    [ "$(ls "$cache")" = "$(printf 'fonts\npuredata')" ] || fail "$name" "left in the cache: $(ls "$cache" | paste -sd ' ' -)"
  fi
  [ "$failures" -eq "$failures_before" ] && echo "ok: $name"
done

# A cache folder that cannot be made: one clear line, and apt is not asked.
rm -f "$work/log" && touch "$work/log" "$work/a-file"
got=0
(cd "$work" && env PATH="$stubs:$PATH" VELMOOR_CACHE="$work/a-file/cache" STUB_UID=1000 STUB_MISSING= \
  STUB_SOURCE_INDEX=1 STUB_LOG="$work/log" bash "$top/tools/setup.sh" >"$work/out" 2>"$work/err") || got=$?
if [ "$got" = 0 ] || [ "$(wc -l <"$work/err")" -ne 1 ] || ! grep -qF "$work/a-file/cache" "$work/err" || [ -s "$work/log" ]; then
  fail "unwritable cache folder" "exit $got, stderr: $(cat "$work/err"), calls: $(cat "$work/log")"
else
  echo "ok: unwritable cache folder"
fi

[ "$failures" -eq 0 ]
