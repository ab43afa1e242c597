#pragma once
// A profile section as the list of Key=Value lines that Setup and the uninstaller read its
// [Icons] from, built as the profile functions answer: winlib's TIniFile builds it from the
// system's answers, the kit checker's reader from its own, so both lists follow one rule.
// Portable and header only.

#include <cstddef>
#include <string>
#include <vector>

namespace kit {

// Builds the list of Key=Value lines from the section's key names in file order and a lookup
// of each name's value. A repeated name (compared by `same`, which tells names equal without
// regard to case) keeps the place and value of its first line and takes the letter case of
// its last one; a name whose value is empty gives no line.
template <typename Lookup, typename Same>
std::vector<std::string> BuildValueList(const std::vector<std::string>& names, Lookup valueOf,
                                        Same same) {
  std::vector<std::string> lines;
  std::vector<std::string> lineNames;
  for (const std::string& name : names) {
    std::string value = valueOf(name);
    size_t found = 0;
    while (found < lineNames.size() && !same(lineNames[found], name)) ++found;
    if (value.empty()) {
      if (found < lines.size()) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(found));
        lineNames.erase(lineNames.begin() + static_cast<std::ptrdiff_t>(found));
      }
    } else if (found < lines.size()) {
      lines[found] = name + "=" + value;
      lineNames[found] = name;
    } else {
      lines.push_back(name + "=" + value);
      lineNames.push_back(name);
    }
  }
  return lines;
}

}  // namespace kit
