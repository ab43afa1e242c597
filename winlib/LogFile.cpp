#include "winlib/LogFile.h"

#include <windows.h>
#include <winternl.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "winlib/Error.h"
#include "winlib/FileIdentity.h"
#include "winlib/HandleDeletion.h"
#include "winlib/Path.h"
#include "winlib/Wide.h"

namespace winlib {
namespace {

// The identity of the folder Path as the system reaches it, links followed.
std::optional<FileIdentity> FolderIdentity(const std::string& path) {
  return IdentityOf(ToWide(path), /*followLink=*/true);
}

// Whether Folder or any folder above it is the folder Kept. Each is opened for itself, so a
// spelling in another letter case, an 8.3 name or a link to that folder is found as well.
bool Inside(const std::string& folder, const FileIdentity& kept) {
  std::string at = folder;
  for (;;) {
    if (FolderIdentity(at) == kept) return true;
    std::string parent = ParentFolder(at);
    if (parent == at || parent.empty()) return false;
    at = parent;
  }
}

// Gives File the entry Name of the held Folder, replacing what holds that name. Relative to the
// handle, so the log lands in the folder that was checked whatever has become of its path.
DWORD RenameInto(HANDLE file, HANDLE folder, const std::wstring& name) {
  using SetInformation = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);
  using ToDosError = ULONG(NTAPI*)(NTSTATUS);
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  auto set = reinterpret_cast<SetInformation>(
      reinterpret_cast<void*>(::GetProcAddress(ntdll, "NtSetInformationFile")));
  auto toDos = reinterpret_cast<ToDosError>(
      reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlNtStatusToDosError")));
  if (set == nullptr || toDos == nullptr) return ERROR_PROC_NOT_FOUND;
  struct Header {
    BOOLEAN replaceIfExists;
    HANDLE rootDirectory;
    ULONG fileNameLength;
    WCHAR fileName[1];
  };
  const size_t nameBytes = name.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(offsetof(Header, fileName) + nameBytes + sizeof(wchar_t));
  Header header{};
  header.replaceIfExists = TRUE;
  header.rootDirectory = folder;
  header.fileNameLength = static_cast<ULONG>(nameBytes);
  std::memcpy(buffer.data(), &header, offsetof(Header, fileName));
  std::memcpy(buffer.data() + offsetof(Header, fileName), name.data(), nameBytes);
  IO_STATUS_BLOCK io{};
  NTSTATUS status = set(file, &io, buffer.data(), static_cast<ULONG>(buffer.size()), FileRenameInformation);
  return status < 0 ? toDos(status) : ERROR_SUCCESS;
}

}  // namespace

std::unique_ptr<TLogFile> TLogFile::Open(const std::string& path, const std::string& refusedFolder,
                                         const std::string& what, std::string* error) {
  std::string full = FullPathName(path).value_or(path);
  auto refused = [&](const std::string& why) {
    *error = "The log " + full + " cannot be written: " + why + ".";
    return nullptr;
  };
  size_t cut = full.find_last_of('\\');
  if (cut == std::string::npos || cut + 1 == full.size()) return refused("it names no file");
  const std::string folder = full.substr(0, cut + 1);
  const std::wstring name = ToWide(full.substr(cut + 1));

  // The folder is held open while the log is made and renamed, without delete sharing, so it
  // cannot be renamed away and another put in its place in between.
  FileHandle held(::CreateFileW(ToWide(folder).c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!held) return refused(CallFailed("CreateFileW", folder, ::GetLastError()));
  std::optional<FileIdentity> kept = FolderIdentity(refusedFolder);
  if (!kept) return refused(what + " " + refusedFolder + " cannot be opened to compare");
  if (IdentityOf(held.get()) == kept || Inside(folder, *kept)) {
    return refused("it would be inside " + what + " " + refusedFolder);
  }

  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    char temp[64];
    std::snprintf(temp, sizeof temp, "~setuplog-%lu-%u.tmp", ::GetCurrentProcessId(), attempt);
    std::string tempPath = folder + temp;
    // DELETE lets the rename go through this handle; others may read the log while it grows.
    FileHandle file(::CreateFileW(ToWide(tempPath).c_str(), GENERIC_WRITE | DELETE,
                                          FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                          nullptr));
    if (!file) {
      DWORD code = ::GetLastError();
      if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
      return refused(CallFailed("CreateFileW", tempPath, code));
    }
    if (DWORD code = RenameInto(file.get(), held.get(), name); code != ERROR_SUCCESS) {
      DeleteThroughHandle(file.get(), FILE_ATTRIBUTE_NORMAL);
      return refused(CallFailed("NtSetInformationFile", full, code));
    }
    return std::unique_ptr<TLogFile>(new TLogFile(std::move(file)));
  }
  return refused("no temporary name is free in " + folder);
}

std::unique_ptr<TLogFile> TLogFile::OnHandle(HANDLE file) {
  return std::unique_ptr<TLogFile>(new TLogFile(FileHandle(file)));
}

void TLogFile::Line(const std::string& text) {
  if (!file_) return;
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02u:%02u:%02u.%03u ", now.wHour, now.wMinute, now.wSecond,
                now.wMilliseconds);
  // A box's text may hold line breaks; the log keeps one line per step.
  std::string flat = text;
  for (char& c : flat) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  std::string line = stamp + FromWide(ToWide(flat), CP_UTF8) + "\r\n";
  DWORD written = 0;
  ::WriteFile(file_.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace winlib
