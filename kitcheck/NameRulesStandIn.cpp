#include "kitcheck/NameRulesStandIn.h"

#include <string>

namespace {

bool IsDevice(std::string_view name) {
  // The part before the first dot, without trailing blanks, names a device whatever follows.
  std::string stem(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
         stem[3] >= '0' && stem[3] <= '9';
}

}  // namespace

const char* AppNameProblem(std::string_view name) {
  if (name.empty()) return "is empty";
  if (name.find_first_of("\\/") != std::string_view::npos) return "holds \"\\\" or \"/\"";
  if (name.find(':') != std::string_view::npos) return "holds \":\"";
  if (name.find_first_of("*?") != std::string_view::npos) return "holds a wildcard";
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '<' || c == '>' || c == '"' || c == '|') {
      return "holds a character Windows does not allow in names";
    }
  }
  if (name.find_first_not_of(". ") == std::string_view::npos) return "is made of dots only";
  if (name.back() == ' ' || name.back() == '.') return "ends with a blank or a dot";
  if (IsDevice(name)) return "is a device name";
  return nullptr;
}
