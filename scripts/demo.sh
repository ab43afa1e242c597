#!/usr/bin/env bash
# The product's main job, shown under Wine: builds, writes a demo source folder (as an
# administrator would lay it out on a share), starts Setup.exe from it and keeps screenshots
# of what the user sees in demo/screenshots.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
demo=$root/demo

"$root/scripts/setup.sh"
"$root/scripts/build.sh" >/dev/null

rm -rf "$demo/source" "$demo/screenshots"
mkdir -p "$demo/source" "$demo/screenshots"
cp "$build/win/bin/Setup.exe" "$demo/source/"
[ -f "$build/win/bin/UNZDLL.DLL" ] && cp "$build/win/bin/UNZDLL.DLL" "$demo/source/"
printf '%s\r\n' '[Settings]' 'AppName=Payroll' 'Version=2.1' 'InstallPath=Payroll' \
  'ZipName=Payroll.zip' > "$demo/source/Setup.Cfg"

state=$demo/wine
run() { "$root/tests/wine/run-wine.sh" "$state" "$@"; }
run cmd /c exit 0 >/dev/null  # makes the prefix and starts Xvfb when there is no display
if [ -z "${DISPLAY:-}" ]; then
  read -r DISPLAY _ < "$state/xvfb.display"
  export DISPLAY
fi

echo "Starting Setup.exe from $demo/source ..."
run "$demo/source/Setup.exe" &
setup=$!
for _ in $(seq 100); do
  xwininfo -root -tree 2>/dev/null | grep -q '"Payroll Setup"' && break
  sleep 0.2
done
sleep 1
import -window root "$demo/screenshots/01-setup-started.png"
echo "Screenshot: $demo/screenshots/01-setup-started.png"
xdotool search --name '^Payroll Setup$' windowactivate --sync key Escape 2>/dev/null || true
wait "$setup" || true
"$root/tests/wine/stop-wine.sh" "$state"
