#!/usr/bin/env bash
# Builds one of the engine's fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) and
# runs it for a bounded time: the reader (the default), seeded from the shared corpus and from
# archives the tests build, or the names, seeded with long, deep and many-part names.
#   unzip/fuzz/run-fuzz.sh [SECONDS] [JOBS] [reader|names]
# Crashes land in build/fuzz/findings (names: build/fuzz/name-findings); reproduce one with
#   build/fuzz/unzip/fuzz/zip_reader_fuzzer FILE   or   zipextract FILE /tmp/x
#   build/fuzz/unzip/fuzz/entry_name_fuzzer FILE
set -euo pipefail
source "$(dirname "$0")/../../scripts/fuzz-steps.sh"
fuzz_args 600 reader "$@"

case $target in
  reader)
    fuzz_build zip_reader_fuzzer zip_fuzz_seeds
    corpus=$build/fuzz-corpus
    mkdir -p "$corpus"
    # Seeds: the shared corpus, then the archives the seed tool builds with the tests' builder.
    find "$root/../shared/corpus" -type f \( -name '*.zip' -o -name '*.zipx' -o -name '*.jar' -o -name '*.notzip' \) \
      -exec cp -n {} "$corpus/" \;
    "$build/unzip/fuzz/zip_fuzz_seeds" "$corpus"
    fuzz_run unzip/fuzz/zip_reader_fuzzer fuzz-corpus findings . -max_len=262144 -rss_limit_mb=2048
    ;;
  names)
    fuzz_build entry_name_fuzzer
    corpus=$build/name-corpus
    mkdir -p "$corpus"
    # A record is a byte (low bit: UTF-8 flag; high four bits: repeat the piece 2^n times),
    # then the piece, then a zero byte.
    printf '\xF0a/\0\x00b\0' > "$corpus/deepest"               # 65,535 bytes of folders
    printf '\x80a/\0\x80a\\\0\x00a/x.txt\0' > "$corpus/deep"    # 256 parts, both separators
    printf '\x81\xC3\xBC\0\x91\xF0\x9D\x84\x9E\0' > "$corpus/wide"  # UTF-8 counted in UTF-16
    printf '\x70Bin/\0\x00Bin/App.exe\0\x00BIN/app.EXE\0\x00Bin\0' > "$corpus/shared"
    printf '\x80x\0\x00../x\0\x00a/PROGRA~1/b\0\x60a/\0' > "$corpus/mixed"
    fuzz_run unzip/fuzz/entry_name_fuzzer name-corpus name-findings name-logs -max_len=4096 -rss_limit_mb=1024
    ;;
  *)
    echo "usage: unzip/fuzz/run-fuzz.sh [SECONDS] [JOBS] [reader|names]" >&2
    exit 2
    ;;
esac
