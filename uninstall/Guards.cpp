#include "uninstall/Guards.h"

#include <windows.h>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool LooksFull(const std::string& path) {
  if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && IsSeparator(path[2])) {
    return true;
  }
  // \\server\share...; \\?\ and \\.\ name devices and raw paths, which nothing installs to.
  return path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
         !IsSeparator(path[2]) && path[2] != '?' && path[2] != '.';
}

std::string Upper(std::string text) {
  if (!text.empty()) ::CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// A drive root (C:\) or a UNC path of fewer than three names (\\server, \\server\share).
bool IsRoot(const std::string& full) {
  if (full.size() >= 2 && full[1] == ':') return full.size() <= 3;
  size_t names = 0;
  size_t i = 2;
  while (i < full.size()) {
    size_t next = full.find('\\', i);
    if (next == std::string::npos) next = full.size();
    if (next > i) ++names;
    i = next + 1;
  }
  return names < 3;
}

// The system drops trailing dots and blanks of a file name, so a name made of nothing else
// ("." and ".." too) stands for the folder it is in or the one above.
bool OnlyDotsAndBlanks(const std::string& name) {
  return name.find_first_not_of(". ") == std::string::npos;
}

std::string WithBackslash(const std::string& folder) {
  return (!folder.empty() && folder.back() == '\\') ? folder : folder + "\\";
}

}  // namespace

std::optional<std::string> FullPath(const std::string& path) {
  if (!LooksFull(path)) return std::nullopt;
  DWORD size = ::GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::nullopt;
  std::string full(size, '\0');
  size = ::GetFullPathNameA(path.c_str(), size, full.data(), nullptr);
  if (size == 0 || size >= full.size()) return std::nullopt;
  full.resize(size);
  // Short names (PROGRA~1) and long ones must compare equal; only existing paths have both.
  DWORD longSize = ::GetLongPathNameA(full.c_str(), nullptr, 0);
  if (longSize != 0) {
    std::string longer(longSize, '\0');
    longSize = ::GetLongPathNameA(full.c_str(), longer.data(), longSize);
    if (longSize != 0 && longSize < longer.size()) full = longer.substr(0, longSize);
  }
  while (full.size() > 3 && full.back() == '\\') full.pop_back();
  if (!LooksFull(full)) return std::nullopt;
  return full;
}

bool SameOrAbove(const std::string& outer, const std::string& inner) {
  std::string o = Upper(outer);
  std::string i = Upper(inner);
  if (o == i) return true;
  std::string prefix = WithBackslash(o);
  return i.size() > prefix.size() && i.compare(0, prefix.size(), prefix) == 0;
}

std::optional<std::string> FolderToDelete(const std::string& path,
                                          const std::vector<std::string>& protectedFolders) {
  std::optional<std::string> full = FullPath(path);
  if (!full || IsRoot(*full)) return std::nullopt;
  for (const std::string& kept : protectedFolders) {
    if (!kept.empty() && SameOrAbove(*full, kept)) return std::nullopt;
  }
  return full;
}

std::optional<std::string> ProgramGroupFolder(const std::string& programs,
                                              const std::string& appName) {
  if (programs.empty() || appName.empty()) return std::nullopt;
  if (appName.find_first_of("\\/") != std::string::npos) return std::nullopt;
  if (OnlyDotsAndBlanks(appName)) return std::nullopt;
  return programs + "\\" + appName;
}

std::optional<std::string> UninstallEntryKey(const std::string& appName) {
  if (appName.empty() || appName.find('\\') != std::string::npos) return std::nullopt;
  // The registry takes "." and ".." as plain names; they are refused all the same, so the
  // rule for the entry is no looser than the one for the program group.
  if (OnlyDotsAndBlanks(appName)) return std::nullopt;
  return "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + appName;
}

std::optional<std::string> IconTargetPath(const std::string& appPath, const std::string& target) {
  std::optional<std::string> base = FullPath(appPath);
  if (!base) return std::nullopt;
  std::optional<std::string> file = FullPath(appPath + "\\" + target);
  if (!file || Upper(*file) == Upper(*base) || !SameOrAbove(*base, *file)) return std::nullopt;
  return file;
}
