#!/usr/bin/env bash
# Fails when a C++ line changed since the format base is not laid out as .clang-format says,
# and prints the layout it wants. The base is the last commit that changed .clang-format:
# lines written or changed since the layout was set down are held to it, older lines stay as
# they are (nothing reformats the tree as a whole). A moved file (git mv) is no change. The
# working tree counts, so uncommitted edits are checked too.
#
#   scripts/format-check.sh [--fix] [BASE]
#
# BASE, a commit, replaces the default base (a branch's fork point, say). --fix lays the
# changed lines out in place instead of failing. Needs clang-format (Debian's clang-format
# package, which also brings clang-format-diff) and the history back to the base: a shallow
# clone that lacks it is refused.
set -euo pipefail
cd "$(dirname "$0")/.."

fix=()
if [ "${1:-}" = --fix ]; then
  fix=(-i)
  shift
fi
base=${1:-$(git log -1 --format=%H -- .clang-format)}
if [ -z "$base" ]; then
  echo "format-check: no commit has .clang-format yet; name a base commit" >&2
  exit 2
fi
if ! git cat-file -e "$base^{commit}" 2>/dev/null; then
  echo "format-check: the base $base is not in this clone; clone with its history" >&2
  exit 2
fi

# The include blocks that a change touches are sorted too, as .clang-format says.
changes=$(git diff -U0 -M --no-color "$base" -- '*.cpp' '*.h')
wanted=$(printf '%s\n' "$changes" | clang-format-diff -p1 -binary clang-format "${fix[@]}")
if [ ${#fix[@]} -gt 0 ]; then
  echo "format-check: laid out the lines changed since ${base:0:12}"
elif [ -n "$wanted" ]; then
  printf '%s\n' "$wanted"
  echo "format-check: lines changed since ${base:0:12} are not laid out as .clang-format says;" \
    "scripts/format-check.sh --fix lays them out" >&2
  exit 1
else
  echo "format-check: the lines changed since ${base:0:12} are laid out as .clang-format says"
fi
