#include "winlib/IniFile.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>

#include "kit/ProfileLimits.h"
#include "kit/ValueList.h"
#include "winlib/Error.h"

namespace winlib {
namespace {

constexpr DWORD kValueBuffer = kit::kProfileValueBuffer;
constexpr DWORD kNameBlock = kit::kProfileNameBlock;

}  // namespace

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  char buffer[kValueBuffer];
  DWORD length = ::GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(),
                                            buffer, kValueBuffer, fileName_.c_str());
  return std::string(buffer, length);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key,
                          int defaultValue) const {
  return ParseInteger(ReadString(section, key, ""), defaultValue);
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  if (!::WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(),
                                    fileName_.c_str())) {
    throw Error(Format("Unable to write to %s", fileName_));
  }
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
  std::vector<char> block(kNameBlock, '\0');
  DWORD length = ::GetPrivateProfileStringA(section.c_str(), nullptr, "", block.data(),
                                            kNameBlock, fileName_.c_str());
  // A block that did not fit ends in a cut name followed by the two closing zeros, and the
  // length returned stops before them: only names whose own terminating zero lies inside
  // the length are whole.
  std::vector<std::string> names;
  size_t start = 0;
  for (size_t i = 0; i < length && i < block.size(); ++i) {
    if (block[i] == '\0') {
      if (i > start) names.emplace_back(block.data() + start, i - start);
      start = i + 1;
    }
  }
  return names;
}

std::vector<std::string> TIniFile::ReadSectionValues(const std::string& section) const {
  return kit::BuildValueList(
      ReadSection(section), [&](const std::string& name) { return ReadString(section, name, ""); },
      [](const std::string& a, const std::string& b) { return SameName(a, b); });
}

int ParseInteger(const std::string& text, int defaultValue) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) return defaultValue;
  long long value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return defaultValue;
    }
    value = value * base + digit;
    // Hexadecimal may use all 32 bits ($FFFFFFFF is -1), decimal only the signed range.
    if (value > (base == 16 ? 0xFFFFFFFFLL : 0x80000000LL)) return defaultValue;
  }
  if (base == 10 && !negative && value > 0x7FFFFFFFLL) return defaultValue;
  auto result = static_cast<int>(static_cast<unsigned int>(value));
  return negative ? -result : result;
}

bool SameName(const std::string& a, const std::string& b) {
  return ::CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, a.c_str(),
                          static_cast<int>(a.size()), b.c_str(),
                          static_cast<int>(b.size())) == CSTR_EQUAL;
}

}  // namespace winlib
