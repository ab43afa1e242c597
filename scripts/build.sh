#!/usr/bin/env bash
# Configures and builds both configurations:
#   $BUILD_DIR/win   the Windows programs and their test programs (mingw-w64)
#   $BUILD_DIR/host  the archive engine, its command-line tool and tests (native)
# WARNINGS_AS_ERRORS=ON (as CI sets it) makes any compiler warning stop the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jobs=${JOBS:-$(nproc)}

# The configurations are the presets of CMakePresets.json; -B moves them below $build.
cd "$root"
warnings=-DWARNINGS_AS_ERRORS=${WARNINGS_AS_ERRORS:-OFF}
cmake --preset win -B "$build/win" "$warnings" >/dev/null
cmake --build "$build/win" -j "$jobs"

cmake --preset host -B "$build/host" "$warnings" >/dev/null
cmake --build "$build/host" -j "$jobs"
