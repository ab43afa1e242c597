#!/usr/bin/env bash
# The product's main job, shown under Wine. Sets up the machine, builds, lays out a demo kit
# (the source folder an administrator puts on a share), installs the Payroll demo application
# from it by working Setup.exe's windows as a user would, shows what the installation left,
# uninstalls it through the uninstall entry's command and shows that it is gone.
#
#   scripts/demo.sh             automatic; screenshots of every window in demo/screenshots
#   scripts/demo.sh --by-hand   on your own display: you click through Setup.exe and the
#                               uninstaller yourself, the script shows the state after each
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
demo=$root/demo
by_hand=false
[ "${1:-}" = "--by-hand" ] && by_hand=true
if $by_hand && [ -z "${DISPLAY:-}" ]; then
  echo "--by-hand needs a display (DISPLAY is not set)" >&2
  exit 2
fi

"$root/scripts/setup.sh"
echo "Building ..."
"$root/scripts/build.sh" >/dev/null

bin=$build/win/bin
"$root/tools/demo/make-kit.sh" "$bin" "$demo/kit"
echo "Demo kit in $demo/kit:"
(cd "$demo/kit" && ls -l | sed 1d | awk '{printf "  %-14s %9s bytes\n", $9, $5}')
echo "Checking the kit as an administrator would before shipping it:"
"$build/host/kitcheck/kitcheck" "$demo/kit" | sed 's/^/  /'

state=$demo/wine
# The demo's prefix sees the build folder as Y: and the demo folder (the kit) as D:, nothing
# else of this machine.
run() { (cd "$demo" && "$root/tests/wine/run-wine.sh" --drive "y:$build/win" --drive "d:$demo" "$state" "$@"); }
trap '"$root/tests/wine/stop-wine.sh" "$state"' EXIT
run cmd /c exit 0 >/dev/null   # makes the Wine prefix on the first run
# A fresh Wine prefix knows no program for .txt files; every Windows opens them in Notepad.
run reg add 'HKCR\.txt' /ve /d txtfile /f >/dev/null 2>&1
kit=$(cd "$demo" && WINEPREFIX=$state/wineprefix winepath -w "$demo/kit")

if $by_hand; then
  echo "Setup.exe is starting on your display: install Payroll."
  run "$demo/kit/Setup.exe" || true
  # The uninstall entry's command, as the user's control panel would run it ("C:\...\Uninstall.Exe").
  command=$(run reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Payroll' \
    /v UninstallString | tr -d '\r' | sed -n 's/.*REG_SZ *//p')
  folder=$(printf '%s' "$command" | sed -n 's/^"\(.*\)Uninstall.Exe"$/\1/p')
  run "$bin/DemoTour.exe" --show Payroll "${folder:-C:\\Program Files\\Payroll}" "$kit\\Setup.Cfg"
  read -r -p "Press Enter to run the uninstaller from the uninstall entry ... " _
  run cmd /c "$command" || true
  read -r -p "Answer the uninstaller's questions, then press Enter ... " _
  run "$bin/DemoTour.exe" --show Payroll "${folder:-C:\\Program Files\\Payroll}" "$kit\\Setup.Cfg"
  exit 0
fi

rm -rf "$demo/screenshots" "$build/win/artifacts"/demo-*.png
mkdir -p "$demo/screenshots"
status=0
run "$bin/DemoTour.exe" "$kit" || status=$?
cp "$build/win/artifacts"/demo-*.png "$demo/screenshots/" 2>/dev/null || true
echo
echo "Screenshots of each window on the way: $demo/screenshots"
ls "$demo/screenshots" | sed 's/^/  /'
exit "$status"
