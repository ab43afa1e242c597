#!/usr/bin/env bash
# The leftover sweep of one Wine prefix on a folder that another prefix is extracting into,
# each prefix with a wineserver of its own as each workstation has its own system:
#   shared_sweep_test.sh BIN_DIR STATE_DIR
# The other prefix's share modes are its wineserver's alone, so its live temporary file is
# told from a leftover only by the lock on its first byte. One prefix holds such a file while
# the other sweeps the folder: the held file must stay and a file that no one holds must go.
# Once its owner has ended without removing it, as a killed extraction ends, the next sweep
# removes it too.
set -euo pipefail
bin=$1
state=$2
here=$(cd "$(dirname "$0")" && pwd)

mkdir -p "$state"
state=$(cd "$state" && pwd)
shared=$state/shared
rm -rf -- "$shared"
mkdir -p "$shared/Apps" "$shared/bin"
cp "$bin/leftover_probe.exe" "$shared/bin/"
# A killed extraction's file, of another machine's process id.
echo left > "$shared/Apps/~unz4000000001-7.tmp"

stop_all() { for p in 1 2; do "$here/stop-wine.sh" "$state/prefix$p"; done; }
trap stop_all EXIT
run() { local p=$1; shift; "$here/run-wine.sh" --drive "s:$shared" "$state/prefix$p" "$@"; }

failed=0
fail() { echo "shared_sweep_test.sh: $*" >&2; failed=1; }

run 1 'S:\bin\leftover_probe.exe' hold 'S:\Apps' 'S:\ready.txt' 'S:\release.txt' \
  >"$state/hold.txt" 2>&1 &
holder=$!
# Until the file is held (the first start of a prefix makes it, which takes a while).
for _ in $(seq 1200); do
  [ -s "$shared/ready.txt" ] && break
  kill -0 "$holder" 2>/dev/null || break
  sleep 0.1
done
held=$(tr -d '\r\n' <"$shared/ready.txt" 2>/dev/null || true)
if [ -z "$held" ]; then
  fail "the other prefix made no temporary file: $(cat "$state/hold.txt")"
  touch "$shared/release.txt"
  wait "$holder" || true
  exit 1
fi

run 2 'S:\bin\leftover_probe.exe' sweep 'S:\Apps' || fail "the sweep did not run"
[ -e "$shared/Apps/$held" ] || fail "the other prefix's live file $held was removed"
[ ! -e "$shared/Apps/~unz4000000001-7.tmp" ] || fail "the leftover that no one holds stays"

touch "$shared/release.txt"
wait "$holder" || fail "the holder failed: $(cat "$state/hold.txt")"
run 2 'S:\bin\leftover_probe.exe' sweep 'S:\Apps' || fail "the second sweep did not run"
[ ! -e "$shared/Apps/$held" ] || fail "$held stays after its owner ended and the folder was swept"
exit "$failed"
