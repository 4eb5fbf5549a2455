#!/usr/bin/env bash
# The real program copied without its Resources folder and started from a
# folder beside which a patch is planted at ../Resources/data/pd: it says
# that its data is missing, runs nothing of the caller's (the planted spy
# patch never prints), and goes on with both windows.
set -euo pipefail
app_dir=$1
patches=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tools/program-run.sh"

mkdir -p "$work/Velmoor/bin" "$work/caller/here" "$work/caller/Resources/data"
cp "$app_dir/bin/velmoor" "$work/Velmoor/bin/"
cp -r "$patches/spy/pd" "$work/caller/Resources/data/pd"
cd "$work/caller/here"
start_program

# The set-up is over once the patch has been tried: it was refused, or it ran.
for _ in $(seq 100); do
  grep -q "_mainplus.pd" "$work/err.txt" && break
  grep -q "spy: " "$work/out.txt" && break
  sleep 0.1
done
grep -q "spy: " "$work/out.txt" && fail "the patch planted beside the caller's folder ran"
grep -q "_mainplus.pd" "$work/err.txt" || fail "no log line says the patch is missing"
grep -q "no folder $work/Velmoor/bin/../Resources" "$work/err.txt" || fail "no log line names the missing Resources folder"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended without its Resources folder"
echo "no Resources folder: ok"
