#!/usr/bin/env bash
# Times, with hyperfine in one Wine prefix, removing the same tree with Uninstall.exe
# (answered by uninstalldriver), with the floor for removing files under Wine (removalfloor: a
# plain FindFirstFileW/DeleteFileW/RemoveDirectoryW loop), with the floor's safe sequence
# (each entry opened as itself relative to its folder's handle, its name checked, deleted
# through the handle) and with Wine's own "cmd /c rmdir /s /q", and prints the ratios to the
# plain floor.
#   bench/wine-uninstall.sh [FOLDER] [ROUNDS]      (default build/bench-wine, 3 rounds)
# The trees: FILES files (default 20000) of 2 KB in each count of folders that FOLDERS lists
# (default "40 280"), every 25th file read-only; a folder of 10 files; and, when
# bench/make-corpora.sh has left its small tree in CORPUS (default build/bench), that tree
# too. Before each timed command hyperfine rebuilds the tree from a copy outside the prefix
# and writes it to disk (sync); the rounds alternate the commands. RMDIR=0 leaves out Wine's
# rmdir, by far the slowest.
# PREFIX=user runs in a prefix as a new user has it (wineboot's own settings, the profile
# folders made real as the runner makes them) with a window manager on the display, as a
# user's desktop has one; the default, PREFIX=tests, is the tests' prefix, in which Wine
# places and hides its windows itself.
# Results: FOLDER/removal-PREFIX.txt and hyperfine's JSON beside it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/bench-wine}
runs=${2:-3}
files=${FILES:-20000}
shapes=${FOLDERS:-40 280}
with_rmdir=${RMDIR:-1}
kind=${PREFIX:-tests}
corpus=${CORPUS:-$root/build/bench}
win=${WIN_BUILD:-$root/build/win}
case $kind in
  tests) command -v hyperfine >/dev/null || "$root/scripts/setup.sh" --bench ;;
  user) command -v hyperfine >/dev/null && command -v openbox >/dev/null ||
          "$root/scripts/setup.sh" --bench ;;
  *) echo "PREFIX is tests or user" >&2; exit 2 ;;
esac

(cd "$root" && cmake --preset win -B "$win" >/dev/null)
cmake --build "$win" --target Uninstall removalfloor uninstalldriver >/dev/null

mkdir -p "$out"
out=$(cd "$out" && pwd)
state=$out/wine-$kind
wine_run="$root/tests/wine/run-wine.sh --drive y:$win $state"
wm_pid=
stop() {
  "$root/tests/wine/stop-wine.sh" "$state"
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
}
trap stop EXIT

# The first call makes the prefix; the trees live on its C: drive, their copies outside it.
if [ "$kind" = user ] && [ ! -e "$state/wineprefix" ]; then
  # The runner sets one thing beyond wineboot's own: that Wine places and hides its windows
  # itself, for the tests' display, which has no window manager. A user's prefix keeps Wine's
  # default, which leaves that to the window manager of the user's desktop.
  mkdir -p "$state/wineprefix" && touch "$state/wineprefix/.unmanaged"
fi
$wine_run cmd /c exit 0 >/dev/null
if [ "$kind" = user ]; then
  # Without one, Wine waits 2 s for a window manager each time it hides a window: the
  # question's box, the progress window.
  read -r display _ < "$state/xvfb.display"
  rm -f "$state/wm.ready"
  DISPLAY=$display setsid openbox --startup "touch $state/wm.ready" >"$state/wm.log" 2>&1 &
  wm_pid=$!
  while [ ! -e "$state/wm.ready" ]; do
    kill -0 "$wm_pid" 2>/dev/null || { echo "openbox ended: $(cat "$state/wm.log")" >&2; exit 1; }
    sleep 0.1
  done
fi
drive_c=$state/wineprefix/drive_c
templates=$out/removal-trees
tree=$drive_c/bench/tree
if [ "$(cat "$templates/files" 2>/dev/null)" != "$files in $shapes" ]; then
  rm -rf "$templates" && mkdir -p "$templates"
  for folders in $shapes; do
    python3 - "$templates/$folders" "$files" "$folders" <<'PY'
import os, sys
top, files, folders = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
per_folder = -(-files // folders)
for i in range(files):
    folder = os.path.join(top, f"d{i // per_folder}")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, f"file{i}.dat")
    with open(path, "wb") as f:
        f.write(os.urandom(1024).hex().encode())
    if i % 25 == 0:
        os.chmod(path, 0o444)  # Wine shows a file without write permission as read-only
PY
  done
  mkdir -p "$templates/small"
  for i in $(seq 10); do head -c 1024 /dev/urandom | od -An -tx1 > "$templates/small/file$i.dat"; done
  echo "$files in $shapes" > "$templates/files"
fi
# Removal mode as relay mode leaves it: uninstall.exe beside an uninstall.cfg that names the
# tree as the install folder. Not a relay folder's name, so nothing is left to the restart.
run=$drive_c/bench/run
mkdir -p "$run"
cp "$win/bin/Uninstall.exe" "$run/uninstall.exe"
printf '[Settings]\r\nAppName=BenchRemoval\r\nAppPath=C:\\bench\\tree\r\n' > "$run/uninstall.cfg"

# The copy is written to disk before the command, as an installed application's files are.
# On ext4 mounted with discard (this machine's disk) the unlink of a file written back frees
# its blocks with a discard, which a file deleted before its write-back skips: without the
# sync a command took half the time or twice it by whether the kernel had written the copy
# back yet, which other work on the machine decides.
rebuild() { printf 'rm -rf %q && cp -a %q %q && sync' "$tree" "$1" "$tree"; }
# One round: each command once, on a tree rebuilt before it. The machine may be shared, and
# load that comes and goes would fall on one command if hyperfine ran each command's runs in
# a row, so the rounds alternate the commands and the medians over the rounds are reported.
round() {
  local name=$1 source=$2 json=$3 rmdir=()
  if [ "$with_rmdir" != 0 ]; then
    rmdir=(--prepare "$(rebuild "$source")" -n rmdir
           "$wine_run cmd /c rmdir /s /q 'C:\\bench\\tree' && test ! -e $tree")
  fi
  hyperfine --runs 1 --style none --export-json "$json" \
    --prepare "$(rebuild "$source")" -n floor \
    "$wine_run 'Y:\\bin\\removalfloor.exe' 'C:\\bench\\tree' plain >> $out/$name.floor.times" \
    --prepare "$(rebuild "$source")" -n safe-floor \
    "$wine_run 'Y:\\bin\\removalfloor.exe' 'C:\\bench\\tree' safe >> $out/$name.safe.times" \
    --prepare "$(rebuild "$source")" -n uninstall \
    "$wine_run 'Y:\\bin\\uninstalldriver.exe' 'C:\\bench\\run' >> $out/$name.uninstall.times" \
    "${rmdir[@]}" >/dev/null
}
time_tree() {
  local name=$1 source=$2
  echo "== $name: $(find "$source" -type f | wc -l) files," \
    "$(find "$source" -mindepth 1 -type d | wc -l) folders, $kind prefix"
  rm -f "$out/$name".*.times "$out/$name".round*.json
  for r in $(seq "$runs"); do
    echo "round $r, load $(uptime | sed 's/.*load average: //')"
    round "$name" "$source" "$out/$name.round$r.json"
  done
  [ ! -e "$tree" ] || { echo "the tree stayed after the last command" >&2; exit 1; }
  python3 - "$out/$name" "$runs" <<'PY'
import json, statistics, sys
base, runs = sys.argv[1], int(sys.argv[2])
wall = {}
for r in range(1, runs + 1):
    for result in json.load(open(f"{base}.round{r}.json"))["results"]:
        wall.setdefault(result["command"], []).append(result["mean"])
def inside(kind):
    try:
        return [float(l) for l in open(f"{base}.{kind}.times")]
    except OSError:
        return []
floor, floor_inside = statistics.median(wall["floor"]), inside("floor")
for name, kind in (("floor", "floor"), ("safe-floor", "safe"), ("uninstall", "uninstall"),
                   ("rmdir", None)):
    if name not in wall:
        continue
    times = wall[name]
    line = (f"{name:10} {statistics.median(times):7.2f} s ({min(times):.2f} to {max(times):.2f}),"
            f" {statistics.median(times) / floor:5.2f}x the floor")
    own = inside(kind) if kind else []
    if own:
        line += f"; inside {statistics.median(own):.3f} s"
        if floor_inside and len(own) == len(floor_inside):
            # Each round's own clock against the floor's in the same round: load that comes
            # and goes moves both, so these ratios hold better than the ratio of the medians.
            ratios = [a / b for a, b in zip(own, floor_inside)]
            line += (f", {statistics.median(ratios):.2f}x"
                     f" (rounds {', '.join(f'{r:.2f}' for r in ratios)})")
    print(line)
PY
}

{
  echo "$runs rounds, medians of hyperfine's wall times (each command starts its program through the"
  echo "Wine runner); 'inside': the program's own clock (uninstall: from Yes to the closing box)"
  for folders in $shapes; do time_tree "tree$folders" "$templates/$folders"; done
  time_tree small "$templates/small"
  [ -d "$corpus/small" ] && time_tree corpus "$corpus/small"
  rm -rf "$tree"
} | tee "$out/removal-$kind.txt"
