#include "winlib/Error.h"

#include <cstdio>
#include <vector>

#include "winlib/Wide.h"

namespace winlib {

std::string SystemMessage(DWORD code, UINT codePage) {
  // Read wide and converted here, so that one call serves every code page the callers keep
  // their text in.
  wchar_t* buffer = nullptr;
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length != 0 && buffer != nullptr) text = FromWide(std::wstring(buffer, length), codePage);
  if (buffer != nullptr) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

std::string CallFailed(const char* call, const std::string& arg, DWORD code, UINT codePage) {
  std::string text = SystemMessage(code, codePage);
  if (text.empty()) text = "error " + std::to_string(code);
  return std::string(call) + "(" + arg + "): " + text;
}

std::string WithSystemReason(const std::string& sentences, const std::string& reason) {
  return sentences + " The system's reason: " + reason;
}

std::string Format(const char* format, const std::string& arg) {
  int length = std::snprintf(nullptr, 0, format, arg.c_str());
  if (length <= 0) return format;
  std::vector<char> buffer(static_cast<size_t>(length) + 1);
  std::snprintf(buffer.data(), buffer.size(), format, arg.c_str());
  return std::string(buffer.data(), static_cast<size_t>(length));
}

}  // namespace winlib
