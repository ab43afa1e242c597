#!/usr/bin/env bash
# Configures and builds both configurations:
#   $BUILD_DIR/win   the Windows programs and their test programs (mingw-w64)
#   $BUILD_DIR/host  the archive engine, its command-line tool and tests (native)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jobs=${JOBS:-$(nproc)}

# The configurations are the presets of CMakePresets.json; -B moves them below $build.
cd "$root"
cmake --preset win -B "$build/win" >/dev/null
cmake --build "$build/win" -j "$jobs"

cmake --preset host -B "$build/host" >/dev/null
cmake --build "$build/host" -j "$jobs"
