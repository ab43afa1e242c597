#include "setup/RightStr.h"

std::string RightStr(const std::string& s, int n) {
  if (n <= 0) return {};
  auto count = static_cast<size_t>(n);
  return count >= s.size() ? s : s.substr(s.size() - count);
}
