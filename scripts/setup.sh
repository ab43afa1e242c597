#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, as root; with --fuzz or --bench
# also what the fuzz target or the benchmarks need. Safe to run again: packages already
# present are left as they are, and nothing is printed then. apt's own output goes to a log
# that is shown only when the installation fails.
#   scripts/setup.sh [--fuzz] [--bench]
set -euo pipefail

packages=(
  cmake ninja-build g++ zlib1g-dev googletest                       # host build and tests
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686 libz-mingw-w64-dev  # Windows build
  wine wine32:i386 xvfb                                             # Windows tests
)
for option in "$@"; do
  case $option in
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
    --bench) packages+=(zip unzip libarchive-tools hyperfine time python3 openbox) ;;
    *) echo "usage: scripts/setup.sh [--fuzz] [--bench]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "setup.sh: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi

echo "setup.sh: installing ${missing[*]} ..."
log=$(mktemp /tmp/setup-apt.XXXXXX)
trap 'rm -f "$log"' EXIT
if ! {
  if ! dpkg --print-foreign-architectures | grep -qx i386; then dpkg --add-architecture i386; fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq &&
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
} >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "setup.sh: installing the packages failed (apt's output above)" >&2
  exit 1
fi
