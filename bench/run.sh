#!/usr/bin/env bash
# Times the engine against Info-ZIP unzip and bsdtar on the corpora of make-corpora.sh, in
# one hyperfine run per archive, on one disk, and measures peak memory with GNU time.
#   bench/run.sh [FOLDER] [RUNS]      (default build/bench, 5 runs)
# BASELINE=path/to/zipextract adds an older build of the tool (one thread) to each run.
# Results: FOLDER/results/<archive>.md and .json (hyperfine), FOLDER/results/memory.txt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/bench}
mkdir -p "$out" && out=$(cd "$out" && pwd)  # the summary reads it after the cd below
runs=${2:-5}
host=${HOST_BUILD:-$root/build/host}
"$root/scripts/setup.sh" --bench
(cd "$root" && cmake --preset host -B "$host" >/dev/null)
ninja -C "$host" zipextract zipinflate >/dev/null
zipextract=$host/tools/zipextract
zipinflate=$host/bench/zipinflate
mkdir -p "$out/results"
cd "$out"

# The engine on 1, 2, 4 and 8 threads (8: the native default); the in-memory floor on 1, 4
# and 8.
for archive in small large stored; do
  baseline=()
  if [ -n "${BASELINE:-}" ]; then baseline=(-n baseline "$BASELINE $archive.zip x"); fi
  hyperfine --warmup 1 --runs "$runs" --export-markdown "results/$archive.md" \
    --export-json "results/$archive.json" \
    --prepare "rm -rf x && mkdir x" \
    -n engine-1 "$zipextract -j 1 $archive.zip x" \
    -n engine-2 "$zipextract -j 2 $archive.zip x" \
    -n engine-4 "$zipextract -j 4 $archive.zip x" \
    -n engine-8 "$zipextract -j 8 $archive.zip x" \
    -n unzip "unzip -q -o $archive.zip -d x" \
    -n bsdtar "bsdtar -xf $archive.zip -C x" \
    -n in-memory-1 "$zipinflate -j 1 $archive.zip" \
    -n in-memory-4 "$zipinflate -j 4 $archive.zip" \
    -n in-memory-8 "$zipinflate -j 8 $archive.zip" \
    "${baseline[@]}"
done
rm -rf x

{
  for archive in small large huge; do
    for threads in 1 4 8; do
      rm -rf x && mkdir x
      printf '%s (%s bytes), %s thread(s): ' "$archive" "$(stat -c %s $archive.zip)" $threads
      /usr/bin/time -v "$zipextract" -j $threads $archive.zip x 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2 " KB peak"}'
    done
  done
  rm -rf x && mkdir x
  printf 'unzip huge: '
  /usr/bin/time -v unzip -q -o huge.zip -d x 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2 " KB peak"}'
  rm -rf x
} | tee results/memory.txt

uptime | tee results/uptime.txt
python3 - "$out/results" <<'PY'
import json, sys, os
d = sys.argv[1]
for name in ("small", "large", "stored"):
    r = {x["command"]: x["mean"] for x in json.load(open(os.path.join(d, name + ".json")))["results"]}
    u = r["unzip"]
    print(f"{name}: unzip {u:.3f}s; " + ", ".join(
        f"{k} {v:.3f}s ({u / v:.2f}x)" for k, v in r.items() if k != "unzip"))
PY
