#!/usr/bin/env bash
# Builds the reader's fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) and runs it
# for a bounded time, seeded from the shared corpus and from archives the tests build.
#   unzip/fuzz/run-fuzz.sh [SECONDS] [JOBS]
# Crashes land in build/fuzz/findings; reproduce one with
#   build/fuzz/unzip/fuzz/zip_reader_fuzzer FILE   or   zipextract FILE /tmp/x
set -euo pipefail
seconds=${1:-600}
jobs=${2:-4}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${FUZZ_BUILD:-$root/build/fuzz}
"$root/scripts/setup.sh" --fuzz

(cd "$root" && cmake --preset fuzz -B "$build" >/dev/null)
ninja -C "$build" zip_reader_fuzzer zip_fuzz_seeds

corpus=$build/fuzz-corpus
findings=$build/findings
mkdir -p "$corpus" "$findings"
# Seeds: the shared corpus, then the archives the seed tool builds with the tests' builder.
find "$root/../shared/corpus" -type f \( -name '*.zip' -o -name '*.zipx' -o -name '*.jar' -o -name '*.notzip' \) \
  -exec cp -n {} "$corpus/" \;
"$build/unzip/fuzz/zip_fuzz_seeds" "$corpus"

cd "$build"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
"$build/unzip/fuzz/zip_reader_fuzzer" "$corpus" -artifact_prefix="$findings/" \
  -max_total_time="$seconds" -max_len=262144 -rss_limit_mb=2048 -timeout=10 \
  -jobs="$jobs" -workers="$jobs" -print_final_stats=1
