#!/usr/bin/env bash
# Times the engine against Info-ZIP unzip and bsdtar on the corpora of make-corpora.sh, in
# one hyperfine run per archive, on one disk, and measures peak memory with GNU time.
#   bench/run.sh [FOLDER] [RUNS]      (default build/bench, 5 runs)
# Results: FOLDER/results/<archive>.md and .json (hyperfine), FOLDER/results/memory.txt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/bench}
runs=${2:-5}
host=${HOST_BUILD:-$root/build/host}
"$root/scripts/setup.sh" --bench
(cd "$root" && cmake --preset host -B "$host" >/dev/null)
ninja -C "$host" zipextract zipinflate >/dev/null
zipextract=$host/tools/zipextract
zipinflate=$host/bench/zipinflate
mkdir -p "$out/results"
cd "$out"

for archive in small large stored; do
  hyperfine --warmup 1 --runs "$runs" --export-markdown "results/$archive.md" \
    --export-json "results/$archive.json" \
    --prepare "rm -rf x && mkdir x" \
    -n engine "$zipextract $archive.zip x" \
    -n unzip "unzip -q -o $archive.zip -d x" \
    -n bsdtar "bsdtar -xf $archive.zip -C x" \
    -n engine-in-memory "$zipinflate $archive.zip"
done
rm -rf x

{
  for archive in small large huge; do
    rm -rf x && mkdir x
    printf '%s (%s bytes): ' "$archive" "$(stat -c %s $archive.zip)"
    /usr/bin/time -v "$zipextract" $archive.zip x 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2 " KB peak"}'
  done
  rm -rf x && mkdir x
  printf 'unzip huge: '
  /usr/bin/time -v unzip -q -o huge.zip -d x 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2 " KB peak"}'
  rm -rf x
} | tee results/memory.txt

python3 - "$out/results" <<'PY'
import json, sys, os
d = sys.argv[1]
for name in ("small", "large", "stored"):
    r = {x["command"]: x for x in json.load(open(os.path.join(d, name + ".json")))["results"]}
    e, u, b, m = (r[k]["mean"] for k in ("engine", "unzip", "bsdtar", "engine-in-memory"))
    print(f"{name}: engine {e:.3f}s, unzip {u:.3f}s, bsdtar {b:.3f}s, in-memory {m:.3f}s; "
          f"engine/unzip speed-up {u/e:.2f}x, bsdtar {u/b:.2f}x, engine vs in-memory {e/m:.2f}x")
PY
