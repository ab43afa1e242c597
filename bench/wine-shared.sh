#!/usr/bin/env bash
# Times N installations of one kit, each from a Wine prefix of its own (its own wineserver, as
# each workstation has its own system), all mapping one host folder as S:, three ways in one
# run: all at once into one shared folder, all at once into a folder each, and one after the
# other into one folder. Prints the medians and the ratios to the one-after-the-other time.
#   bench/wine-shared.sh [FOLDER] [ROUNDS]     (default build/bench-shared, 3 rounds)
# N (default 8) sets the prefixes, FILES (default 2000) the main archive's files and SIZE their
# bytes of text (default 14336), in folders of 500. SAME_PREFIX=1 runs the N installations in one prefix instead (one
# wineserver, as several users of one terminal server). Setup.exe runs as a roll-out script
# starts it (/quiet, network); each installation must exit with 0 and leave every file.
# Results: FOLDER/shared.txt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/bench-shared}
rounds=${2:-3}
n=${N:-8}
files=${FILES:-2000}
size=${SIZE:-14336}
win=${WIN_BUILD:-$root/build/win}

(cd "$root" && cmake --preset win -B "$win" >/dev/null)
cmake --build "$win" --target Setup unzdll >/dev/null

mkdir -p "$out/share"
out=$(cd "$out" && pwd)
share=$out/share
kit=$share/kit
prefix_of() { if [ "${SAME_PREFIX:-0}" = 1 ]; then echo "$out/prefix1"; else echo "$out/prefix$1"; fi; }
wine_run() { local p=$1; shift; "$root/tests/wine/run-wine.sh" --drive "s:$share" "$(prefix_of "$p")" "$@"; }
stop_all() { for p in $(seq "$n"); do "$root/tests/wine/stop-wine.sh" "$(prefix_of "$p")"; done; }
trap stop_all EXIT

if [ ! -f "$kit/Bench.zip" ] || [ "$(cat "$kit/files" 2>/dev/null)" != "$files $size" ]; then
  rm -rf "$kit" && mkdir -p "$kit"
  python3 - "$kit/Bench.zip" "$files" "$size" <<'PY'
import os, sys, zipfile
path, files, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
    for i in range(files):
        z.writestr(f"{i // 500}/file{i}.dat", os.urandom(size // 2).hex())
PY
  printf '[Settings]\r\nAppName=Bench\r\nVersion=1.0\r\nInstallPath=Bench\r\nZipName=Bench.zip\r\n' \
    > "$kit/Setup.Cfg"
  echo "$files $size" > "$kit/files"
fi
cp "$win/bin/Setup.exe" "$win/bin/UNZDLL.DLL" "$kit/"
mkdir -p "$share/logs"

# The prefixes are made (the first time) and their wineservers started before any timing.
for p in $(seq "$n"); do wine_run "$p" cmd /c exit 0 >/dev/null 2>&1 & done
wait

install() {  # PREFIX FOLDER: one installation, its exit code checked
  local code=0
  wine_run "$1" 'S:\kit\Setup.exe' /quiet "/dir=S:\\$2" "/log=S:\\logs\\$1.txt" network \
    >/dev/null 2>&1 || code=$?
  [ "$code" = 0 ] || { echo "prefix $1 into $2: exit code $code" >&2; cat "$share/logs/$1.txt" >&2; return 1; }
}
check() {  # FOLDER...: every file there
  for f in "$@"; do
    local got
    got=$(find "$share/$f" -name '*.dat' | wc -l)
    [ "$got" = "$files" ] || { echo "$f holds $got of $files files" >&2; exit 1; }
  done
}
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }

shared=() separate=() serial=()
for round in $(seq "$rounds"); do
  # The order of the three turns each round, so that load that comes and goes on a shared
  # machine does not fall on one of them.
  for way in $(printf 'shared\nseparate\nserial\n' | awk -v r="$round" '{ a[NR] = $0 } END {
      for (i = 0; i < 3; i++) print a[(i + r - 1) % 3 + 1] }'); do
    rm -rf "$share/one" "$share"/sep* "$share/row"
    start=$(now)
    case $way in
      shared)
        pids=(); for p in $(seq "$n"); do install "$p" one & pids+=($!); done
        for pid in "${pids[@]}"; do wait "$pid"; done
        shared+=("$(since "$start")"); check one ;;
      separate)
        pids=(); for p in $(seq "$n"); do install "$p" "sep$p" & pids+=($!); done
        for pid in "${pids[@]}"; do wait "$pid"; done
        separate+=("$(since "$start")"); check $(for p in $(seq "$n"); do echo "sep$p"; done) ;;
      serial)
        for p in $(seq "$n"); do install "$p" row; done
        serial+=("$(since "$start")"); check row ;;
    esac
  done
  echo "round $round: one folder at once ${shared[-1]} s, a folder each at once ${separate[-1]} s," \
    "one after the other ${serial[-1]} s"
done
rm -rf "$share/one" "$share"/sep* "$share/row"

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }
sh=$(median "${shared[@]}") se=$(median "${separate[@]}") sr=$(median "${serial[@]}")
{
  echo "$n installations of $files files of $size bytes, $rounds rounds, medians;" \
    "$([ "${SAME_PREFIX:-0}" = 1 ] && echo "one prefix" || echo "a prefix each"); $(nproc) cores; load $(uptime | sed 's/.*average: //')"
  echo "all at once into one folder: $sh s (rounds: ${shared[*]})"
  echo "all at once into a folder each: $se s (rounds: ${separate[*]})"
  echo "one after the other into one folder: $sr s (rounds: ${serial[*]})"
  awk -v a="$sh" -v b="$se" -v c="$sr" 'BEGIN {
    printf "one folder at once / one after the other: %.2fx (goal <= 1x)\n", a / c
    printf "one folder at once / a folder each at once: %.2fx\n", a / b }'
} | tee "$out/shared.txt"
