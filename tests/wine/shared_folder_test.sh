#!/usr/bin/env bash
# Installations from one kit into one shared folder at the same moment from several Wine
# prefixes, each with a wineserver of its own as each workstation has its own system, through
# the installer's archive component and UNZDLL.DLL:
#   shared_folder_test.sh BIN_DIR STATE_DIR
# Every run must end without a box, the folder must hold the archive's files as they are, and
# no temporary file may stay. Wine keeps share modes within one wineserver, so here another
# run's live temporary files are told from leftovers only by their locks.
set -euo pipefail
bin=$1
state=$2
here=$(cd "$(dirname "$0")" && pwd)
runs=4
# Each run sweeps each folder once, before its first file there: several folders and enough
# files that the runs overlap give every sweep others' live files to meet. Past a folder's
# first 32 files each run makes its temporary files in a staging folder of its own inside it,
# which the others' sweeps meet as well.
folders=8
files=60
if ! command -v zip >/dev/null; then
  echo "shared_folder_test.sh: zip is missing (scripts/setup.sh --bench installs it); skipped"
  exit 77
fi

mkdir -p "$state"
state=$(cd "$state" && pwd)
shared=$state/shared
rm -rf -- "$shared"
mkdir -p "$shared/kit"
for d in $(seq $folders); do
  mkdir -p "$shared/source/Bin/d$d"
  for i in $(seq $files); do echo "file $d $i" > "$shared/source/Bin/d$d/f$i.txt"; done
done
(cd "$shared/source" && zip -qr "$shared/kit/Data.zip" .)
cp "$bin/zipmaster_probe.exe" "$shared/kit/probe.exe"
cp "$bin/UNZDLL.DLL" "$shared/kit/UNZDLL.DLL"

stop_all() { for p in $(seq $runs); do "$here/stop-wine.sh" "$state/prefix$p"; done; }
trap stop_all EXIT
run() { local p=$1; shift; "$here/run-wine.sh" --drive "s:$shared" "$state/prefix$p" "$@"; }
# The prefixes are made (the first time) and started before the runs, so that they overlap.
for p in $(seq $runs); do run "$p" cmd /c exit 0 >/dev/null 2>&1 & done
wait

failed=0
fail() { echo "shared_folder_test.sh: $*" >&2; failed=1; }
# The first round makes the files, the second replaces them.
for round in 1 2; do
  pids=()
  for p in $(seq $runs); do
    rm -f "$shared/result$p.txt"
    # A run that meets a file it cannot write shows a box and waits: the timeout ends it.
    timeout 60 "$here/run-wine.sh" --drive "s:$shared" "$state/prefix$p" 'S:\kit\probe.exe' \
      'S:\kit\Data.zip' 'S:\Apps' overwrite "S:\\result$p.txt" >"$state/out$p.txt" 2>&1 &
    pids+=($!)
  done
  for p in $(seq $runs); do
    wait "${pids[$((p - 1))]}" || fail "round $round, prefix $p: the run did not end by itself (a box?)"
    [ -s "$shared/result$p.txt" ] || fail "round $round, prefix $p: no result"
  done
  diff -r "$shared/source/Bin" "$shared/Apps/Bin" >&2 || fail "round $round: the files differ"
done
exit "$failed"
