#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the native tests of the archive
# engine, then the Windows tests under Wine (own prefix below the build folder; Xvfb is
# started when DISPLAY is unset). Screenshots land in $BUILD_DIR/win/artifacts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jobs=${JOBS:-$(nproc)}

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

# The Wine server and the Xvfb of the test prefix are ended however the run ends.
trap '"$root/tests/wine/stop-wine.sh" "$build/win/wine"' EXIT
status=0
ctest --test-dir "$build/host" -j "$jobs" --output-on-failure || status=1
# Windows tests that drive windows or move the Programs folder hold one lock, so they run
# one at a time while the others run in parallel.
ctest --test-dir "$build/win" -j "$jobs" --output-on-failure || status=1
echo "screenshots: $build/win/artifacts"
exit "$status"
