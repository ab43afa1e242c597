#include "unzip/FileSystem.h"

#include <cstring>

namespace unzip {

std::string TemporaryFileName(const char* lead, uint64_t process, uint64_t counter) {
  return std::string(lead) + std::to_string(process) + "-" + std::to_string(counter) + ".tmp";
}

bool IsTemporaryFileName(const char* lead, std::string_view name) {
  size_t leadLength = std::strlen(lead);
  if (!name.starts_with(std::string_view(lead, leadLength)) || !name.ends_with(".tmp")) {
    return false;
  }
  std::string_view rest = name.substr(leadLength, name.size() - leadLength - 4);
  size_t dash = rest.find('-');
  if (dash == std::string_view::npos) return false;
  // Exactly the digits that TemporaryFileName writes of a 64-bit number: no sign, no blank.
  auto number = [](std::string_view text) {
    if (text.empty() || text.size() > 20) return false;
    for (char c : text) {
      if (c < '0' || c > '9') return false;
    }
    return text.size() < 20 || text <= "18446744073709551615";
  };
  return number(rest.substr(0, dash)) && number(rest.substr(dash + 1));
}

}  // namespace unzip
