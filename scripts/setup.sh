#!/usr/bin/env bash
# Installs everything the build, the tests and the demo need on Debian 12, as root.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

packages=(
  cmake ninja-build make git
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  mingw-w64-i686-dev libz-mingw-w64-dev
  zlib1g-dev googletest
  wine wine32:i386
  xvfb x11-utils xdotool imagemagick
  clang libclang-rt-14-dev
  unzip libarchive-tools zip hyperfine time
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup.sh: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
