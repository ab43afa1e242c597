#!/usr/bin/env bash
# Builds the benchmark archives from files found on this machine:
#   small.zip   about 20,000 files of up to 512 KB from /usr (about 290 MB), deflated
#   large.zip   the five biggest files of 40-100 MB under /usr and /opt (about 400-500 MB), deflated
#   stored.zip  the same five files, stored
#   huge.zip    large.zip's files six times over (about 2.6 GB in, about 1 GB deflated), for peak memory
#   bench/make-corpora.sh [FOLDER]     (default build/bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/bench}
"$root/scripts/setup.sh" --bench
mkdir -p "$out"
cd "$out"

if [ ! -f small.zip ]; then
  rm -rf small && mkdir small
  # Sorted by path so the same machine always gives the same corpus.
  # Sorted by path so the same machine always gives the same corpus. awk stops reading
  # early, which the rest of the pipeline sees as a broken pipe: not a failure here.
  { find /usr -xdev -type f -size -512k -readable -printf '%s %p\n' 2>/dev/null |
      LC_ALL=C sort -k2 |
      awk -v limit=$((292 * 1024 * 1024)) -v count=20870 '
        { size = $1; sub(/^[0-9]+ /, "") }
        { if (total + size > limit || n >= count) exit; total += size; n++; print }'; } > small.list || true
  # Copied into one tree under short numbered names, so no two tools trip over odd names.
  i=0
  while read -r f; do
    d=small/d$((i / 500)); mkdir -p "$d"; cp "$f" "$d/f$i"; i=$((i + 1))
  done < small.list
  (cd small && zip -q -r -6 ../small.zip .)
fi

if [ ! -f large.zip ]; then
  rm -rf large && mkdir large
  find /usr /opt -xdev -type f -size +40M -size -100M -readable 2>/dev/null |
    xargs -r ls -S | head -5 > large.list || true
  if [ "$(wc -l < large.list)" -lt 5 ]; then
    # Not enough big files here: make five of 100 MB from the machine's binaries.
    : > large.list
    for n in 1 2 3 4 5; do
      find /usr/bin -type f | head -400 | xargs cat | head -c $((100 * 1024 * 1024)) > "large/gen$n.bin"
    done
  else
    i=0
    while read -r f; do cp "$f" "large/big$i.bin"; i=$((i + 1)); done < large.list
  fi
  (cd large && zip -q -r -6 ../large.zip . && zip -q -r -0 ../stored.zip .)
fi

if [ ! -f huge.zip ]; then
  rm -rf huge && mkdir huge
  for copy in 1 2 3 4 5 6; do
    for f in large/*; do ln "$f" "huge/c${copy}_$(basename "$f")"; done
  done
  (cd huge && zip -q -r -6 ../huge.zip .)
fi
ls -l "$out"/*.zip
for a in small large stored huge; do
  printf '%s: %s entries, %s bytes uncompressed\n' "$a" \
    "$(zipinfo -1 "$out/$a.zip" | wc -l)" "$(unzip -Zt "$out/$a.zip" | awk "{print \$3}")"
done
