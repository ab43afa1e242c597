#include "winlib/Path.h"

#include <windows.h>

#include <vector>

#include "pathtext/PathText.h"
#include "winlib/Wide.h"

namespace winlib {

bool IsFile(const std::string& path) {
  if (path.empty()) return false;
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& path) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::wstring> FullPathName(const std::wstring& path) {
  std::wstring full;
  DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  // The answer counts the terminating zero while the buffer is too small and leaves it out
  // once the path fits; another thread moving the current folder between the calls can make
  // it grow, so the second call is repeated until it fits.
  while (needed != 0 && needed > full.size()) {
    full.assign(needed, L'\0');
    needed = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (needed == 0) return std::nullopt;
  full.resize(needed);
  return full;
}

// Through the wide call, which takes a path of any length where GetFullPathNameA stops at
// MAX_PATH.
std::optional<std::string> FullPathName(const std::string& path) {
  std::optional<std::wstring> full = FullPathName(ToWide(path));
  if (!full) return std::nullopt;
  return FromWide(*full);
}

std::wstring LongPathForm(const std::wstring& path) {
  if (path.size() < MAX_PATH) return path;
  std::optional<std::wstring> full = FullPathName(path);
  return full ? pathtext::ExtendedLengthForm(*full) : path;
}

bool ForceDirectories(const std::string& path, std::vector<std::string>* made) {
  std::string folder = pathtext::WithoutTrailingSeparators(path);
  if (folder.empty()) return false;
  if (DirectoryExists(folder)) return true;
  std::string parent = pathtext::FolderAbove(folder);
  if (parent != folder && !ForceDirectories(parent, made)) return false;
  if (::CreateDirectoryA(folder.c_str(), nullptr)) {
    if (made) made->push_back(folder);
    return true;
  }
  // Another process may have made it meanwhile; otherwise the caller reads why it failed.
  DWORD error = ::GetLastError();
  if (DirectoryExists(folder)) return true;
  ::SetLastError(error);
  return false;
}

std::string CurrentDirectory() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    DWORD length = ::GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(length + 1);
  }
}

std::wstring TemporaryFolder() {
  std::wstring folder;
  DWORD needed = ::GetTempPathW(0, nullptr);
  // Counted with its terminating zero while the buffer is too small, without it once the
  // folder fits; TMP or TEMP changed by another thread between the calls can make it grow.
  while (needed != 0 && needed > folder.size()) {
    folder.assign(needed, L'\0');
    needed = ::GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
  }
  folder.resize(needed);
  return folder;
}

}  // namespace winlib
