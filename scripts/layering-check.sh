#!/usr/bin/env bash
# The layering that the README's layout table states, checked on the files of the checkout: a
# folder includes, and its CMake targets link, only from itself and the folders listed before
# it in the table (the fuzz targets, like the tests, also take testsupport/). Also every folder
# that holds C++ or a CMakeLists.txt has its row and every row's folder exists. Prints each
# break as "file:line: ..." and exits with 1; with 0 when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."

# The folders of the table's rows in its order, each with its row's number: the backquoted
# names of the first cell, from "## Layout" to the next heading.
ranks=$(awk '
  /^## / { inside = ($0 == "## Layout"); next }
  inside && /^\| `/ {
    ++row
    split($0, cells, "|")
    cell = cells[2]
    while (match(cell, /`[^`]+`/)) {
      name = substr(cell, RSTART + 1, RLENGTH - 2)
      sub(/\/$/, "", name)
      print name, row
      cell = substr(cell, RSTART + RLENGTH)
    }
  }' README.md)
if [ -z "$ranks" ]; then
  echo "layering-check: README.md has no layout table under \"## Layout\"" >&2
  exit 1
fi

# Tracked files and new ones not yet added, never what the build or .gitignore leaves.
files() { git ls-files --cached --others --exclude-standard -- "$@"; }

status=0
printf '%s\n' "$ranks" | while read -r name _; do
  if [ ! -d "$name" ]; then
    echo "README.md: the layout table names $name/, which does not exist"
    exit 1
  fi
done || status=1

# Each folder with C++ or CMake lists has its row.
files '*.h' '*.hpp' '*.c' '*.cpp' '*.cc' '*.rc' '*CMakeLists.txt' |
  awk -v ranks="$ranks" '
    BEGIN {
      n = split(ranks, lines, "\n")
      for (i = 1; i <= n; ++i) { split(lines[i], f, " "); rank[f[1]] = f[2] }
    }
    {
      split($0, parts, "/")
      if (!(parts[1] in rank) && !(parts[1] in told) && index($0, "/") > 0) {
        print $0 ": " parts[1] "/ has no row in the README'"'"'s layout table"
        told[parts[1]] = 1
        bad = 1
      }
    }
    END { exit bad }' || status=1

# A C++ file's include of "folder/..." (or <folder/...>), a folder of the table, is judged by
# the row of the file's own top folder.
files '*.h' '*.hpp' '*.c' '*.cpp' '*.cc' '*.rc' | tr '\n' '\0' |
  xargs -0 -r awk -v ranks="$ranks" '
    BEGIN {
      n = split(ranks, lines, "\n")
      for (i = 1; i <= n; ++i) { split(lines[i], f, " "); rank[f[1]] = f[2] }
    }
    FNR == 1 {
      split(FILENAME, parts, "/")
      top = parts[1]
      fuzz = FILENAME ~ /(^|\/)fuzz\//
    }
    /^[ \t]*#[ \t]*include[ \t]*[<"]/ {
      included = $0
      sub(/^[^<"]*[<"]/, "", included)
      sub(/[>"].*/, "", included)
      split(included, parts, "/")
      from = parts[1]
      if (!(from in rank) || !(top in rank) || rank[from] <= rank[top]) next
      if (fuzz && from == "testsupport") next
      print FILENAME ":" FNR ": includes " included ", from " from "/, listed after " top "/"
      bad = 1
    }
    END { exit bad }' || status=1

# The CMake targets: where each is made (the top folder of its CMakeLists.txt; a fuzz target
# is one made of sources in fuzz/) and what each links, by target_link_libraries or the LIBS
# of the test functions. Comments are dropped and each call is joined onto one line first.
files '*CMakeLists.txt' | tr '\n' '\0' |
  xargs -0 -r awk -v ranks="$ranks" '
    BEGIN {
      n = split(ranks, lines, "\n")
      for (i = 1; i <= n; ++i) { split(lines[i], f, " "); rank[f[1]] = f[2] }
      made = "^(add_library|add_executable|add_gui_program|add_console_program|add_wine_gtest|add_host_gtest)$"
      keyword["SOURCES"] = keyword["LIBS"] = keyword["LOCKS"] = keyword["TIMEOUT"] = 1
      keyword["EXCLUDE"] = keyword["PUBLIC"] = keyword["PRIVATE"] = keyword["INTERFACE"] = 1
    }
    FNR == 1 { split(FILENAME, parts, "/"); top = parts[1]; call = ""; depth = 0 }
    {
      text = $0
      sub(/#.*/, "", text)
      if (call == "" && text !~ /^[ \t]*[A-Za-z_]+[ \t]*\(/) next
      if (call == "") at = FILENAME ":" FNR
      call = call " " text
      depth += gsub(/\(/, "(", text) - gsub(/\)/, ")", text)
      if (depth > 0) next
      gsub(/[()]/, " ", call)
      ++calls
      callText[calls] = call; callAt[calls] = at; callTop[calls] = top
      call = ""
    }
    END {
      for (c = 1; c <= calls; ++c) {
        k = split(callText[c], w, /[ \t]+/)
        first = (w[1] == "") ? 2 : 1
        if (w[first] !~ made) continue
        name = w[first + 1]
        folder[name] = callTop[c]
        for (j = first + 2; j <= k; ++j) if (w[j] ~ /^fuzz\//) fuzz[name] = 1
      }
      for (c = 1; c <= calls; ++c) {
        k = split(callText[c], w, /[ \t]+/)
        first = (w[1] == "") ? 2 : 1
        command = w[first]
        name = w[first + 1]
        if (command == "target_link_libraries") {
          linking = 1
        } else if (command ~ /^add_(wine|host)_gtest$/) {
          linking = 0
        } else {
          continue
        }
        at = (name in folder) ? folder[name] : callTop[c]
        for (j = first + 2; j <= k; ++j) {
          if (w[j] in keyword) {
            if (command != "target_link_libraries") linking = (w[j] == "LIBS")
            continue
          }
          if (!linking || !(w[j] in folder)) continue
          from = folder[w[j]]
          if (!(from in rank) || !(at in rank) || rank[from] <= rank[at]) continue
          if (fuzz[name] && from == "testsupport") continue
          print callAt[c] ": " name " links " w[j] ", made in " from "/, listed after " at "/"
          bad = 1
        }
      }
      exit bad
    }' || status=1

exit "$status"
