#include "uninstall/RelayFolder.h"

#include <ntsecapi.h>

#include <cstdint>
#include <optional>

#include "winlib/Deletion.h"
#include "winlib/Error.h"
#include "winlib/Wide.h"

namespace {

constexpr char kPrefix[] = "uninst-";
constexpr std::size_t kDigits = 16;
const char* const kHexDigits = "0123456789abcdef";

// 64 random bits from the system's generator (advapi32's RtlGenRandom), as 16 hex digits.
std::string RandomName() {
  std::uint32_t bits[2] = {0, 0};
  if (!RtlGenRandom(bits, sizeof bits)) {
    throw winlib::Error(winlib::CallFailed("RtlGenRandom", "", ::GetLastError()));
  }
  std::string name = kPrefix;
  for (std::uint32_t word : bits) {
    for (int shift = 28; shift >= 0; shift -= 4) name.push_back(kHexDigits[(word >> shift) & 15]);
  }
  return name;
}

bool IsRealFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Opens Folder itself, not what a link there leads to, sharing reading and writing but not
// deletion, so it can be neither renamed nor removed by another process while held.
winlib::FileHandle HoldFolder(const std::string& folder, DWORD access) {
  return winlib::FileHandle(::CreateFileA(folder.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                          nullptr));
}

// Removes an earlier relay folder through winlib's guarded deletion, checked once as a real
// folder directly inside the temporary folder: the entries are then judged against that folder
// itself, so one renamed meanwhile with a link put in its place redirects nothing. The program
// goes first, and only a folder that holds it goes on: while a copy runs from this folder the
// system refuses, and the folder stays whole, uninstall.cfg included.
void RemoveRelayFolder(const std::wstring& folder) {
  winlib::DeletionReport report;
  std::optional<winlib::CheckedFolder> checked = winlib::CheckedFolder::Open(folder, report);
  if (!checked) return;
  checked->RemoveFile(winlib::ToWide(kRelayProgram), report);
  if (report.removed == 1) checked->RemoveAll(report);
}

}  // namespace

bool IsRelayFolderName(const std::string& name) {
  const std::string prefix = kPrefix;
  return name.size() == prefix.size() + kDigits && name.compare(0, prefix.size(), prefix) == 0 &&
         name.find_first_not_of(kHexDigits, prefix.size()) == std::string::npos;
}

RelayFolder CreateRelayFolder(const std::string& tempFolder, const std::vector<BYTE>& descriptor) {
  SECURITY_ATTRIBUTES security{sizeof security, const_cast<BYTE*>(descriptor.data()), FALSE};
  constexpr int kAttempts = 16;
  std::string folder;
  DWORD error = ERROR_ALREADY_EXISTS;
  for (int attempt = 0; attempt < kAttempts && error == ERROR_ALREADY_EXISTS; ++attempt) {
    folder = tempFolder + RandomName();
    if (::CreateDirectoryA(folder.c_str(), &security)) {
      RelayFolder relay{folder + "\\", HoldFolder(folder, GENERIC_READ)};
      if (!relay.hold) throw winlib::Error(winlib::CallFailed("CreateFileA", folder, ::GetLastError()));
      return relay;
    }
    error = ::GetLastError();
  }
  throw winlib::Error(winlib::CallFailed("CreateDirectoryA", folder, error));
}

void RemoveEarlierRelayFolders(const std::string& tempFolder) {
  std::wstring temp = winlib::ToWide(tempFolder);
  WIN32_FIND_DATAW entry;
  winlib::FindHandle find(::FindFirstFileW((temp + winlib::ToWide(kPrefix) + L"*").c_str(), &entry));
  if (!find) return;
  do {
    if (IsRealFolder(entry.dwFileAttributes) && IsRelayFolderName(winlib::FromWide(entry.cFileName))) {
      RemoveRelayFolder(temp + entry.cFileName);
    }
  } while (::FindNextFileW(find.get(), &entry));
}
