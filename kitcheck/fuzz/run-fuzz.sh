#!/usr/bin/env bash
# Builds one of the checker's fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) and
# runs it for a bounded time: the profile reader (the default), seeded with small
# configuration files, or the reader of UNZDLL.DLL, seeded with DLLs and changes to one.
#   kitcheck/fuzz/run-fuzz.sh [SECONDS] [JOBS] [profile|pe]
# Crashes land in build/fuzz/profile-findings (pe: build/fuzz/pe-findings); reproduce one with
#   build/fuzz/kitcheck/fuzz/profile_file_fuzzer FILE   or   .../pe_image_fuzzer FILE
set -euo pipefail
source "$(dirname "$0")/../../scripts/fuzz-steps.sh"
fuzz_args 300 profile "$@"

case $target in
  profile)
    fuzz_build profile_file_fuzzer
    corpus=$build/profile-corpus
    mkdir -p "$corpus"
    printf '[Settings]\r\nAppName=Payroll\r\nVersion=2.1\r\nZipName=Payroll.zip\r\n[Icons]\r\nPayroll.exe=Payroll\r\nHelp\\Payroll.txt=Help\r\n[UnRegistry]\r\nRootKey=HKEY_CURRENT_USER\r\n' > "$corpus/setup.cfg"
    printf '\xEF\xBB\xBF[Settings]\nAppName="Caf\xC3\xA9"\n[icons]\n;x=y\n=z\nA=\nA=B\n' > "$corpus/utf8.cfg"
    printf '\xFF\xFE[\x00S\x00]\x00\r\x00\n\x00A\x00=\x00B\x00' > "$corpus/utf16.cfg"
    fuzz_run kitcheck/fuzz/profile_file_fuzzer profile-corpus profile-findings . -max_len=65536 -rss_limit_mb=2048
    ;;
  pe)
    fuzz_build pe_image_fuzzer
    corpus=$build/pe-corpus
    mkdir -p "$corpus"
    # An even first byte: changes (offset, value; an offset with the top bit set cuts the file
    # there) to the tests' small DLL. An odd one ("M"): a file of its own.
    printf '\x00' > "$corpus/good"
    printf '\x00\x3C\x00\x00\x00\xF0\xFF\xFF\xFF' > "$corpus/wrapping-header"
    printf '\x00\x20\x02\x00\x00\xFC\xFF\xFF\xFF\x4C\x01\x00\x00\xF0\xFF\xFF\xFF' > "$corpus/wrapping-tables"
    printf '\x00\xBC\x00\x00\x80\x00\x00\x00\x00' > "$corpus/cut-header"
    printf 'MZ' > "$corpus/tiny"
    # This build's own library, when the Windows build has made it.
    win=${WIN_BUILD:-$root/build/win}
    if [ -f "$win/bin/UNZDLL.DLL" ]; then cp "$win/bin/UNZDLL.DLL" "$corpus/UNZDLL.DLL"; fi
    fuzz_run kitcheck/fuzz/pe_image_fuzzer pe-corpus pe-findings pe-logs -max_len=262144 -rss_limit_mb=1024
    ;;
  *)
    echo "usage: kitcheck/fuzz/run-fuzz.sh [SECONDS] [JOBS] [profile|pe]" >&2
    exit 2
    ;;
esac
