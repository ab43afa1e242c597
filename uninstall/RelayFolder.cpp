#include "uninstall/RelayFolder.h"

#include <ntsecapi.h>

#include <cstdint>
#include <optional>

#include "uninstall/Guards.h"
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

bool IsPlainFile(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

// Opens Folder itself, not what a link there leads to, sharing reading and writing but not
// deletion, so it can be neither renamed nor removed by another process while held.
winlib::FileHandle HoldFolder(const std::string& folder, DWORD access) {
  return winlib::FileHandle(::CreateFileA(folder.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                          nullptr));
}

// Whether the held handle and the name both show a real folder. Windows reports a link on the
// handle opened with FILE_FLAG_OPEN_REPARSE_POINT; Wine opens what a Unix symbolic link leads
// to and reports the link only by its name.
bool HeldIsRealFolder(const winlib::FileHandle& held, const std::string& folder) {
  BY_HANDLE_FILE_INFORMATION info;
  return ::GetFileInformationByHandle(held.get(), &info) && IsRealFolder(info.dwFileAttributes) &&
         IsRealFolder(::GetFileAttributesA(folder.c_str()));
}

bool DeletePlainFile(const std::string& file, DWORD attributes) {
  // CopyFileA keeps the read-only attribute of the file it copies.
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    ::SetFileAttributesA(file.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  return ::DeleteFileA(file.c_str());
}

void RemoveRelayFolder(const std::string& folder) {
  // Held while its files go, so that the folder they are deleted from is the one checked.
  winlib::FileHandle held = HoldFolder(folder, GENERIC_READ);
  if (!held || !HeldIsRealFolder(held, folder)) return;

  // The program first, and only a folder that holds it: while a copy runs from this folder the
  // system refuses, and the folder stays whole, uninstall.cfg included.
  std::string program = folder + "\\uninstall.exe";
  DWORD attributes = ::GetFileAttributesA(program.c_str());
  if (!IsPlainFile(attributes) || !DeletePlainFile(program, attributes)) return;

  // Links are left alone: Wine removes an empty folder that a Unix symbolic link leads to
  // when asked to remove the link.
  WIN32_FIND_DATAA entry;
  if (winlib::FindHandle find(::FindFirstFileA((folder + "\\*").c_str(), &entry)); find) {
    do {
      if (IsPlainFile(entry.dwFileAttributes)) {
        DeletePlainFile(folder + "\\" + entry.cFileName, entry.dwFileAttributes);
      }
    } while (::FindNextFileA(find.get(), &entry));
  }
  // The system keeps a folder that is not empty. Listing the folder needs the held handle
  // without delete access (Wine's FindFirstFileA does not share deletion), so the folder
  // itself goes by its name, once released.
  held.reset();
  ::RemoveDirectoryA(folder.c_str());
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
  WIN32_FIND_DATAA entry;
  winlib::FindHandle find(::FindFirstFileA((tempFolder + kPrefix + "*").c_str(), &entry));
  if (!find) return;
  do {
    if (IsRealFolder(entry.dwFileAttributes) && IsRelayFolderName(entry.cFileName)) {
      RemoveRelayFolder(tempFolder + entry.cFileName);
    }
  } while (::FindNextFileA(find.get(), &entry));
}

bool ScheduleRelayFolderRemoval(const std::string& ownFolder) {
  if (ownFolder.empty()) return false;
  std::string folder = ownFolder.substr(0, ownFolder.size() - 1);
  std::size_t slash = folder.find_last_of('\\');
  if (slash == std::string::npos) return false;
  char temp[261] = "";
  if (::GetTempPathA(260, temp) == 0) return false;
  if (!IsRelayFolderName(folder.substr(slash + 1)) ||
      !IsRealFolder(::GetFileAttributesA(folder.c_str()))) {
    return false;
  }
  // The folder must lie in the temporary folder itself, whatever either path's spelling.
  std::optional<FileIdentity> parent = IdentityOf(winlib::ToWide(folder.substr(0, slash + 1)), true);
  std::optional<FileIdentity> tempId = IdentityOf(winlib::ToWide(temp), true);
  if (!parent || !tempId || !(*parent == *tempId)) return false;
  // Carried out in the order recorded: the folder last, once it is empty.
  for (const std::string& path : {ownFolder + "uninstall.exe", ownFolder + "uninstall.cfg", folder}) {
    if (!::MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return false;
  }
  return true;
}
