#include "unzip/FileSystem.h"

#include <cstring>

namespace unzip {

std::string TemporaryFileName(const char* lead, uint64_t process, uint64_t counter) {
  return std::string(lead) + std::to_string(process) + "-" + std::to_string(counter) + ".tmp";
}

std::optional<uint64_t> TemporaryFileOwner(const char* lead, std::string_view name) {
  size_t leadLength = std::strlen(lead);
  if (!name.starts_with(std::string_view(lead, leadLength)) || !name.ends_with(".tmp")) {
    return std::nullopt;
  }
  std::string_view rest = name.substr(leadLength, name.size() - leadLength - 4);
  size_t dash = rest.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  std::string_view process = rest.substr(0, dash), counter = rest.substr(dash + 1);
  // Exactly the digits that TemporaryFileName writes: no sign, no blank, at most 20 of them.
  auto digits = [](std::string_view text) {
    if (text.empty() || text.size() > 20) return false;
    for (char c : text) {
      if (c < '0' || c > '9') return false;
    }
    return true;
  };
  if (!digits(process) || !digits(counter)) return std::nullopt;
  uint64_t value = 0;
  for (char c : process) {
    uint64_t next = value * 10 + static_cast<uint64_t>(c - '0');
    if (next / 10 != value) return std::nullopt;  // more than 64 bits: not a name we wrote
    value = next;
  }
  return value;
}

}  // namespace unzip
