#!/usr/bin/env bash
# The worked example of docs/kit.md: the demo's kit, made from a Windows build's programs,
# must pass the kit checker without a finding.
#   example-kit.sh KITCHECK WIN_BIN
# Exits 77 (skipped) when the Windows build has not been made beside this one.
set -euo pipefail
kitcheck=$1
bin=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
for program in Setup.exe UNZDLL.DLL Uninstall.exe Payroll.exe; do
  if [[ ! -f $bin/$program ]]; then
    echo "no $bin/$program: build the Windows configuration first" >&2
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/tools/demo/make-kit.sh" "$bin" "$work/kit"
status=0
output=$("$kitcheck" "$work/kit") || status=$?
echo "$output"
if [[ $status -ne 0 || $output != "no problems" ]]; then
  echo "the example kit is not clean (exit code $status)" >&2
  exit 1
fi
