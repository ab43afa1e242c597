#include "winlib/ProgramPath.h"

#include <windows.h>

#include <vector>

namespace winlib {

std::string PathOfModuleName(const std::string& moduleName) {
  constexpr char kLead[] = "UNC\\";
  constexpr size_t kLeadLength = sizeof kLead - 1;
  if (moduleName.size() > kLeadLength &&
      ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, moduleName.c_str(), kLeadLength, kLead,
                       kLeadLength) == CSTR_EQUAL) {
    return "\\\\" + moduleName.substr(kLeadLength);
  }
  return moduleName;
}

std::string FolderOfFile(const std::string& file) {
  size_t last = file.find_last_of("\\:");
  return last == std::string::npos ? std::string() : file.substr(0, last + 1);
}

std::string ProgramFile() {
  // A share can give names longer than MAX_PATH; grow until the whole name fits.
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    DWORD length = ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length < buffer.size()) return PathOfModuleName(std::string(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
}

std::string ProgramFolder() { return FolderOfFile(ProgramFile()); }

}  // namespace winlib
