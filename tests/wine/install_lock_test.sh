#!/usr/bin/env bash
# The install folder's lock between workstations: two Wine prefixes, each with a wineserver of
# its own as each workstation has its own system, map one host folder as S:, and a holder
# (install_lock_holder.exe, the programs' own lock code) takes the lock from each:
#   install_lock_test.sh BIN_DIR STATE_DIR
# Installations share it, a removal has it alone, and a workstation that goes down (its
# wineserver killed with everything it ran) leaves nothing that holds the next one up.
set -euo pipefail
bin=$1
state=$2
here=$(cd "$(dirname "$0")" && pwd)

mkdir -p "$state"
state=$(cd "$state" && pwd)
shared=$state/shared
rm -rf -- "$shared"
mkdir -p "$shared/Apps/Books" "$shared/reports"
cp "$bin/install_lock_holder.exe" "$shared/holder.exe"

stop_all() { for p in 1 2; do "$here/stop-wine.sh" "$state/prefix$p"; done; }
trap stop_all EXIT
run() { local p=$1; shift; "$here/run-wine.sh" --drive "s:$shared" "$state/prefix$p" "$@"; }
for p in 1 2; do run "$p" cmd /c exit 0 >/dev/null 2>&1 & done
wait

failed=0
fail() { echo "install_lock_test.sh: $*" >&2; failed=1; }
step=0
# Starts a holder in prefix P with KIND and waits for what it got, a state and not a time
# (bounded only so that a holder that never answers fails the test). With "hold" it keeps the
# lock until the file stop$step appears, else it ends at once. What it got is left in $got.
holder() {
  local p=$1 kind=$2 keep=${3:-} report stop
  step=$((step + 1))
  report="$shared/reports/got$step.txt"
  stop="$shared/reports/stop$step"
  [ "$keep" = hold ] || touch "$stop"
  run "$p" 'S:\holder.exe' 'S:\Apps\Books' "$kind" "S:\\reports\\got$step.txt" \
    "S:\\reports\\stop$step" >"$state/holder$step.out" 2>&1 &
  for _ in $(seq 3000); do
    [ -f "$report" ] && break
    sleep 0.02
  done
  got=$(cat "$report" 2>/dev/null || echo "nothing")
}
expect() {  # WHAT EXPECTED GOT
  [ "$2" = "$3" ] || fail "$1: expected $2, got $3"
}

holder 1 shared hold; held=$step
expect "a first installation" held "$got"
holder 2 exclusive
expect "a removal beside an installation on another workstation" busy "$got"
holder 2 shared
expect "an installation beside one on another workstation" held "$got"
touch "$shared/reports/stop$held"

holder 1 exclusive hold
expect "a removal" held "$got"
holder 2 shared
expect "an installation while another workstation removes" busy "$got"
holder 2 exclusive
expect "a second removal" busy "$got"
# The removing workstation goes down: its wineserver ends with everything it ran.
"$here/stop-wine.sh" "$state/prefix1"
[ -f "$shared/Apps/Books/install.lck" ] || fail "the lock file went with the workstation"
holder 2 exclusive
expect "a removal after the other workstation went down" held "$got"
wait
exit "$failed"
