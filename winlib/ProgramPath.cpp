#include "winlib/ProgramPath.h"

#include <windows.h>

#include <vector>

namespace winlib {

std::string ProgramFile() {
  // A share can give names longer than MAX_PATH; grow until the whole name fits.
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    DWORD length = ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

std::string ProgramFolder() {
  std::string file = ProgramFile();
  size_t last = file.find_last_of("\\:");
  return last == std::string::npos ? std::string() : file.substr(0, last + 1);
}

}  // namespace winlib
