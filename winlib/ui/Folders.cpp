#include "winlib/ui/Folders.h"

#include <windows.h>

#include <algorithm>

#include "winlib/Owner.h"

namespace winlib::ui {
namespace {

bool IsRoot(const std::string& path) {
  return (path.size() == 3 && path[1] == ':' && path[2] == '\\') || path == "\\" ||
         (path.size() == 2 && path[1] == ':');
}

}  // namespace

bool DirectoryExists(const std::string& path) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceDirectories(const std::string& path) {
  std::string folder = ExcludeTrailingBackslash(path);
  if (folder.empty()) return false;
  if (DirectoryExists(folder)) return true;
  std::string parent = ParentFolder(folder);
  if (parent != folder && !ForceDirectories(parent)) return false;
  if (::CreateDirectoryA(folder.c_str(), nullptr)) return true;
  // Another process may have made it meanwhile; otherwise the caller reads why it failed.
  DWORD error = ::GetLastError();
  if (DirectoryExists(folder)) return true;
  ::SetLastError(error);
  return false;
}

std::string ExcludeTrailingBackslash(const std::string& path) {
  std::string result = path;
  while (result.size() > 1 && result.back() == '\\' && !IsRoot(result)) result.pop_back();
  return result;
}

std::string ParentFolder(const std::string& path) {
  std::string folder = ExcludeTrailingBackslash(path);
  if (IsRoot(folder)) return folder;
  size_t last = folder.find_last_of('\\');
  if (last == std::string::npos) return folder;
  std::string parent = folder.substr(0, last + 1);
  return ExcludeTrailingBackslash(parent);
}

std::string ResolveFolder(const std::string& base, const std::string& typed) {
  std::string joined = typed;
  bool absolute = (typed.size() >= 2 && typed[1] == ':') || (!typed.empty() && typed[0] == '\\');
  if (!absolute) joined = ExcludeTrailingBackslash(base) + "\\" + typed;
  char buffer[MAX_PATH * 4];
  DWORD length = ::GetFullPathNameA(joined.c_str(), sizeof buffer, buffer, nullptr);
  if (length == 0 || length >= sizeof buffer) return ExcludeTrailingBackslash(joined);
  return ExcludeTrailingBackslash(std::string(buffer, length));
}

std::vector<std::string> SubFolders(const std::string& path) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  FindHandle find(::FindFirstFileA((ExcludeTrailingBackslash(path) + "\\*").c_str(), &data));
  if (!find) return names;
  do {
    std::string name = data.cFileName;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != "..") {
      names.push_back(name);
    }
  } while (::FindNextFileA(find.get(), &data));
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return ::lstrcmpiA(a.c_str(), b.c_str()) < 0;
  });
  return names;
}

}  // namespace winlib::ui
