#!/usr/bin/env bash
# Builds the profile reader's fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) and
# runs it for a bounded time, seeded with small configuration files.
#   kitcheck/fuzz/run-fuzz.sh [SECONDS] [JOBS]
# Crashes land in build/fuzz/profile-findings; reproduce one with
#   build/fuzz/kitcheck/fuzz/profile_file_fuzzer FILE
set -euo pipefail
seconds=${1:-300}
jobs=${2:-4}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${FUZZ_BUILD:-$root/build/fuzz}

"$root/scripts/setup.sh" --fuzz

(cd "$root" && cmake --preset fuzz -B "$build" >/dev/null)
ninja -C "$build" profile_file_fuzzer

corpus=$build/profile-corpus
findings=$build/profile-findings
mkdir -p "$corpus" "$findings"
printf '[Settings]\r\nAppName=Payroll\r\nVersion=2.1\r\nZipName=Payroll.zip\r\n[Icons]\r\nPayroll.exe=Payroll\r\nHelp\\Payroll.txt=Help\r\n[UnRegistry]\r\nRootKey=HKEY_CURRENT_USER\r\n' > "$corpus/setup.cfg"
printf '\xEF\xBB\xBF[Settings]\nAppName="Caf\xC3\xA9"\n[icons]\n;x=y\n=z\nA=\nA=B\n' > "$corpus/utf8.cfg"
printf '\xFF\xFE[\x00S\x00]\x00\r\x00\n\x00A\x00=\x00B\x00' > "$corpus/utf16.cfg"

cd "$build"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
"$build/kitcheck/fuzz/profile_file_fuzzer" "$corpus" -artifact_prefix="$findings/" \
  -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
  -jobs="$jobs" -workers="$jobs" -print_final_stats=1
