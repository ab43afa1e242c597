#!/usr/bin/env bash
# Checks the Wine runner (run-wine.sh) with stand-ins for wine, wineboot and wineserver: the
# prefix it makes is a sandbox, a link out of it stops every program, and a Wine killed by a
# signal runs the program once more. No Wine starts, so a fault here can reach nothing but the
# scratch folder; "home" stands for the $HOME a new prefix links to, with a canary in it.
set -euo pipefail
runner=$(cd "$(dirname "$0")" && pwd)/run-wine.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

home=$scratch/home
mkdir -p "$home/docs" "$scratch/bin" "$scratch/build"
echo keep > "$home/canary.txt"
echo keep > "$home/docs/canary.txt"

# wineboot makes what a new prefix has: profile folders linked to home, C: and a Z: drive
# for /.
cat > "$scratch/bin/wineboot" <<EOF
#!/usr/bin/env bash
profile=\$WINEPREFIX/drive_c/users/tester
mkdir -p "\$profile" "\$WINEPREFIX/dosdevices"
ln -s "$home" "\$profile/Desktop"
ln -s "$home/docs" "\$profile/Documents"
ln -s ../drive_c "\$WINEPREFIX/dosdevices/c:"
ln -s / "\$WINEPREFIX/dosdevices/z:"
EOF
printf '#!/bin/sh\nexit 0\n' > "$scratch/bin/wineserver"
# wine records each program it is asked to run; FAKE_WINE says how that run ends.
cat > "$scratch/bin/wine" <<EOF
#!/usr/bin/env bash
[ "\$1" = reg ] && exit 0
echo "\$*" >> "$scratch/ran"
case \${FAKE_WINE:-ok} in
  ok) echo "output of \$1" ;;
  exit7) exit 7 ;;
  crash) kill -SEGV \$\$ ;;
  crash-once) [ -f "$scratch/crashed" ] || { touch "$scratch/crashed"; kill -SEGV \$\$; } ;;
esac
EOF
chmod +x "$scratch/bin/"*
export PATH=$scratch/bin:$PATH
export DISPLAY=:runner-test  # a display is given, so no Xvfb is started
state=$scratch/state
prefix=$state/wineprefix

runs() { [ -f "$scratch/ran" ] && wc -l < "$scratch/ran" || echo 0; }
run() {  # run EXPECTED_STATUS [runner arguments...]; stderr in $scratch/err
  local expected=$1 status=0
  shift
  "$runner" "$@" > "$scratch/out" 2> "$scratch/err" || status=$?
  [ "$status" = "$expected" ] || fail "run-wine.sh $* ended with $status, not $expected: $(cat "$scratch/err")"
}

# A new prefix: the profile's links become folders, drives other than C: go, the given drive
# is mapped, and what the links pointed to is untouched.
run 0 --drive "y:$scratch/build" "$state" first.exe
grep -q "output of first.exe" "$scratch/out" || fail "the program's output is not shown"
for folder in Desktop Documents; do
  path=$prefix/drive_c/users/tester/$folder
  { [ -d "$path" ] && [ ! -L "$path" ]; } || fail "$folder is not a real folder of the prefix"
done
[ ! -e "$prefix/dosdevices/z:" ] && [ ! -L "$prefix/dosdevices/z:" ] || fail "Z: still maps /"
[ "$(readlink "$prefix/dosdevices/y:")" = "$scratch/build" ] || fail "Y: does not map the build folder"
[ -L "$prefix/dosdevices/c:" ] || fail "C: is gone"
[ "$(cat "$home/canary.txt" "$home/docs/canary.txt")" = "keep
keep" ] || fail "a canary behind the profile links changed"
[ "$(ls "$home" | sort | tr '\n' ' ')" = "canary.txt docs " ] || fail "home got new files"

# A later call without the drive takes it away.
run 0 "$state" second.exe
[ ! -L "$prefix/dosdevices/y:" ] || fail "Y: stays mapped when the call does not name it"

# A link out of the prefix, wherever it is, stops the program before it starts.
before=$(runs)
ln -s "$home" "$prefix/drive_c/users/tester/Desktop/evil"
run 3 "$state" third.exe
grep -q "Desktop/evil -> $home" "$scratch/err" || fail "the refusal does not name the link"
[ "$(runs)" = "$before" ] || fail "a program ran beside a link out of the prefix"
rm "$prefix/drive_c/users/tester/Desktop/evil"
# A drive that Wine or anybody put back is taken away again; a device link that Wine's start
# puts back (a serial port) is no way out and is let be.
ln -s "$home" "$prefix/dosdevices/q:"
ln -s /dev/null "$prefix/dosdevices/com2"
run 0 "$state" fourth.exe
[ ! -L "$prefix/dosdevices/q:" ] || fail "a drive that no call gave stays mapped"
# A drive that a test made over a folder inside the prefix stays while other programs start.
mkdir -p "$prefix/drive_c/data"
ln -s "$prefix/drive_c/data" "$prefix/dosdevices/p:"
run 0 "$state" fifth.exe
[ -L "$prefix/dosdevices/p:" ] || fail "a drive over a folder of the prefix was taken away"
rm -f "$prefix/dosdevices/p:"
[ -L "$prefix/dosdevices/com2" ] || fail "a device link was taken for a way out"
[ -f "$home/canary.txt" ] || fail "the canary behind a removed drive is gone"

# Wine killed by a signal: once, and the program runs again and its second status counts;
# every time, and the crash is reported. A program's own failure is not run again.
before=$(runs)
FAKE_WINE=crash-once run 0 "$state" flaky.exe
grep -q "Wine itself was killed by signal 11 running flaky.exe; running it once more" "$scratch/err" ||
  fail "the second run is not announced"
[ "$(runs)" = "$((before + 2))" ] || fail "a crashed Wine's program did not run exactly twice"
before=$(runs)
FAKE_WINE=crash run 139 "$state" broken.exe
[ "$(runs)" = "$((before + 2))" ] || fail "a Wine that always crashes was not tried exactly twice"
before=$(runs)
FAKE_WINE=exit7 run 7 "$state" failing.exe
[ "$(runs)" = "$((before + 1))" ] || fail "a program that failed on its own ran again"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "run-wine.sh: sandbox, refusal and crash checks passed"
