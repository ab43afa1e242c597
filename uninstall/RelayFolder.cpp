#include "uninstall/RelayFolder.h"

#include <windows.h>
#include <ntsecapi.h>

#include <cstdint>

#include "winlib/Error.h"

namespace {

// 64 random bits from the system's generator (advapi32's RtlGenRandom), as 16 hex digits.
std::string RandomName() {
  std::uint32_t bits[2] = {0, 0};
  if (!RtlGenRandom(bits, sizeof bits)) {
    throw winlib::Error(winlib::CallFailed("RtlGenRandom", "", ::GetLastError()));
  }
  const char* digits = "0123456789abcdef";
  std::string name = "uninst-";
  for (std::uint32_t word : bits) {
    for (int shift = 28; shift >= 0; shift -= 4) name.push_back(digits[(word >> shift) & 15]);
  }
  return name;
}

}  // namespace

std::string CreateRelayFolder(const std::string& tempFolder) {
  constexpr int kAttempts = 16;
  std::string folder;
  DWORD error = ERROR_ALREADY_EXISTS;
  for (int attempt = 0; attempt < kAttempts && error == ERROR_ALREADY_EXISTS; ++attempt) {
    folder = tempFolder + RandomName();
    if (::CreateDirectoryA(folder.c_str(), nullptr)) return folder + "\\";
    error = ::GetLastError();
  }
  throw winlib::Error(winlib::CallFailed("CreateDirectoryA", folder, error));
}
