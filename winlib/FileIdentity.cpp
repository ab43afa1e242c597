#include "winlib/FileIdentity.h"

#include "winlib/Owner.h"
#include "winlib/Path.h"

namespace winlib {

std::optional<FileIdentity> IdentityOf(const std::wstring& path, bool followLink) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  FileHandle file(::CreateFileW(LongPathForm(path).c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, flags, nullptr));
  if (!file) return std::nullopt;
  return IdentityOf(file.get());
}

std::optional<FileIdentity> IdentityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

std::wstring FinalPath(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  DWORD size = ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (size >= path.size()) {
    path.resize(size);
    size = ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  path.resize(size < path.size() ? size : 0);
  return path;
}

std::optional<ReachedEntry> Reached(HANDLE handle) {
  std::wstring reached = FinalPath(handle);
  std::size_t cut = reached.find_last_of(L'\\');
  if (cut == std::wstring::npos || cut == 0) return std::nullopt;
  // A drive's root keeps its "\": "\\?\C:" alone would open the volume.
  std::optional<FileIdentity> folder =
      IdentityOf(reached.substr(0, reached[cut - 1] == L':' ? cut + 1 : cut), true);
  if (!folder) return std::nullopt;
  return ReachedEntry{*folder, reached.substr(cut + 1)};
}

bool SameEntryName(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace winlib
