#!/usr/bin/env bash
# Times, in one run and one Wine prefix, the floor for making files under Wine (winefloor:
# FILES files of 14 KB in a plain CreateFileW/WriteFile loop) and Setup.exe installing a kit
# whose main archive holds the same FILES files, and prints the ratio of the installer to
# the floor with the same thread count (UNZDLL.DLL's default: the cores, at most 4).
#   bench/wine-install.sh [FOLDER] [RUNS]      (default build/bench-wine, 3 runs)
# FILES (default 20000) sets the kit's size. The installer runs in network mode (no
# shortcuts) and is answered by setupdriver, which times it from the confirmation's OK to
# the completion box. Each run alternates floor and installer on emptied folders; the
# medians are reported, with floors made by UNZDLL.DLL's own calls per file beside them: the
# temporary file made by its path, relative to its own folder (as the library makes a small
# folder's files), and in a staging folder (as it makes a large folder's). THREADS sets
# the floors' thread count, DLL a UNZDLL.DLL to install with instead of the build's (one made
# with another default thread count, to compare). Results: FOLDER/results.txt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/bench-wine}
runs=${2:-3}
files=${FILES:-20000}
win=${WIN_BUILD:-$root/build/win}
cores=$(nproc)
threads=${THREADS:-$(( cores < 4 ? cores : 4 ))}
dll=${DLL:-$win/bin/UNZDLL.DLL}

(cd "$root" && cmake --preset win -B "$win" >/dev/null)
cmake --build "$win" --target Setup unzdll winefloor setupdriver >/dev/null

state=$out/wine
mkdir -p "$out"
wine_run() { "$root/tests/wine/run-wine.sh" --drive "y:$win" "$state" "$@"; }
trap '"$root/tests/wine/stop-wine.sh" "$state"' EXIT

# The first call makes the prefix; everything else lives on its C: drive.
wine_run cmd /c exit 0 >/dev/null
drive_c=$state/wineprefix/drive_c
kit=$drive_c/bench/kit
if [ ! -f "$kit/Bench.zip" ] || [ "$(cat "$kit/files" 2>/dev/null)" != "$files" ]; then
  rm -rf "$kit" && mkdir -p "$kit"
  # 14 KB of text per file (half of it random), in folders of 500 as winefloor makes them.
  python3 - "$kit/Bench.zip" "$files" <<'PY'
import os, sys, zipfile
path, files = sys.argv[1], int(sys.argv[2])
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
    for i in range(files):
        z.writestr(f"{i // 500}/file{i}.dat", os.urandom(7 * 1024).hex())
PY
  printf '[Settings]\r\nAppName=Bench\r\nVersion=1.0\r\nInstallPath=Bench\r\nZipName=Bench.zip\r\n' \
    > "$kit/Setup.Cfg"
  echo "$files" > "$kit/files"
fi
cp "$win/bin/Setup.exe" "$kit/" && cp "$dll" "$kit/UNZDLL.DLL"

floor_many=() floor_one=() floor_engine=() floor_relative=() floor_staging=() install=()
for run in $(seq "$runs"); do
  rm -rf "$drive_c/bench/floor" "$drive_c/bench/install"
  floor_many+=("$(wine_run "$win/bin/winefloor.exe" 'C:\bench\floor' "$files" "$threads" | tr -d '\r')")
  rm -rf "$drive_c/bench/floor"
  floor_one+=("$(wine_run "$win/bin/winefloor.exe" 'C:\bench\floor' "$files" 1 | tr -d '\r')")
  rm -rf "$drive_c/bench/floor"
  floor_engine+=("$(wine_run "$win/bin/winefloor.exe" 'C:\bench\floor' "$files" "$threads" engine | tr -d '\r')")
  rm -rf "$drive_c/bench/floor"
  floor_relative+=("$(wine_run "$win/bin/winefloor.exe" 'C:\bench\floor' "$files" "$threads" relative | tr -d '\r')")
  rm -rf "$drive_c/bench/floor"
  floor_staging+=("$(wine_run "$win/bin/winefloor.exe" 'C:\bench\floor' "$files" "$threads" staging | tr -d '\r')")
  result=$(wine_run "$win/bin/setupdriver.exe" 'C:\bench\kit' 'C:\bench\install' network | tr -d '\r')
  install+=("$(printf '%s\n' "$result" | head -1)")
  echo "run $run: floor ${floor_many[-1]} s ($threads threads), ${floor_one[-1]} s (1 thread)," \
    "${floor_engine[-1]} s (the library's calls, the temporary name by path)," \
    "${floor_relative[-1]} s (relative to its folder)," \
    "${floor_staging[-1]} s (in a staging folder);" \
    "Setup.exe ${install[-1]} s: $(printf '%s\n' "$result" | sed -n 2p)"
  written=$(find "$drive_c/bench/install" -name '*.dat' | wc -l)
  [ "$written" = "$files" ] || { echo "Setup.exe wrote $written of $files files" >&2; exit 1; }
done
rm -rf "$drive_c/bench/floor" "$drive_c/bench/install"

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }
f=$(median "${floor_many[@]}") f1=$(median "${floor_one[@]}") fe=$(median "${floor_engine[@]}")
fr=$(median "${floor_relative[@]}") fs=$(median "${floor_staging[@]}")
s=$(median "${install[@]}")
{
  echo "$files files of 14 KB, $runs runs, medians; $cores cores, $threads threads"
  echo "floor, $threads threads: $f s"
  echo "floor, 1 thread: $f1 s"
  echo "floor with the library's calls per file, the temporary name by path, $threads threads: $fe s"
  echo "the same, the temporary name relative to its folder: $fr s"
  echo "the same, the temporary name in a staging folder (the library's way for a large folder): $fs s"
  echo "Setup.exe install: $s s"
  awk -v s="$s" -v f="$f" -v e="$fs" -v t="$threads" 'BEGIN {
    printf "installer / floor (%s threads): %.2fx (goal <= 1.2x)\n", t, s / f
    printf "installer / floor with the library'"'"'s calls per file: %.2fx\n", s / e }'
} | tee "$out/results.txt"
