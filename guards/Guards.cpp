#include "guards/Guards.h"

#include "kit/InstallNames.h"
#include "kit/NameRules.h"
#include "pathtext/PathText.h"
#include "winlib/Error.h"
#include "winlib/Owner.h"
#include "winlib/Path.h"
#include "winlib/ShellFolders.h"
#include "winlib/Wide.h"

namespace guards {
namespace {

using winlib::FileIdentity;
using winlib::IdentityOf;

// The folders above Full (a path as GetFullPathName gives it), nearest first, down to the
// drive or share root: C:\a\b gives C:\a and C:\; \\server\share\a gives \\server\share.
std::vector<std::wstring> FoldersAbove(const std::wstring& full) {
  std::vector<std::wstring> above;
  std::wstring folder = pathtext::WithoutTrailingSeparators(full);
  for (std::wstring next = pathtext::FolderAbove(folder); next.size() < folder.size();
       next = pathtext::FolderAbove(folder)) {
    above.push_back(next);
    folder = std::move(next);
  }
  return above;
}

// Path made full by the system, without trailing separators; empty when it has no full form.
std::wstring FullFolder(const std::wstring& path) {
  return pathtext::WithoutTrailingSeparators(winlib::FullPathName(path).value_or(std::wstring()));
}

// A configured folder as the system resolves it (GetFullPathName: "/" becomes "\"), without a
// trailing "\" except at a drive root. Nothing unless Path passes FolderPathProblem
// (NameRules.h), so nothing the text refuses is resolved.
std::optional<std::wstring> ConfiguredFolder(const std::wstring& path) {
  if (kit::FolderPathProblem(path) != nullptr) return std::nullopt;
  std::wstring full = FullFolder(path);
  if (full.empty()) return std::nullopt;
  return full;
}

const std::string* Find(const std::vector<std::pair<FileIdentity, std::string>>& list,
                        const FileIdentity& identity) {
  for (const auto& [known, path] : list) {
    if (known == identity) return &path;
  }
  return nullptr;
}

// Path's identity, named by Kept (the kept folder itself, also for the folders above it).
void AddIdentity(std::vector<std::pair<FileIdentity, std::string>>& list, const std::wstring& path,
                 const std::wstring& kept) {
  std::optional<FileIdentity> identity = IdentityOf(path, true);
  if (identity && !Find(list, *identity)) list.emplace_back(*identity, winlib::FromWide(kept));
}

bool IsRoot(const std::wstring& full) {
  return pathtext::WithoutTrailingSeparators(full).size() <= pathtext::RootLength(full);
}

}  // namespace

ProtectedSet::ProtectedSet(const std::vector<std::wstring>& folders,
                           const std::vector<std::wstring>& windows) {
  for (const std::wstring& folder : folders) {
    std::wstring full = FullFolder(folder);
    if (full.empty()) continue;
    AddIdentity(kept_, full, full);
    for (const std::wstring& above : FoldersAbove(full)) AddIdentity(kept_, above, full);
  }
  for (const std::wstring& folder : windows) {
    std::wstring full = FullFolder(folder);
    if (!full.empty()) AddIdentity(windows_, full, full);
  }
}

const std::string* ProtectedSet::Kept(const FileIdentity& identity) const {
  return Find(kept_, identity);
}

const std::string* ProtectedSet::Windows(const FileIdentity& identity) const {
  return Find(windows_, identity);
}

namespace {

// FolderToDelete's verdict; its folder is the full path judged, as the system resolved it.
FolderVerdict JudgeForDeletion(const std::wstring& path, const ProtectedSet& kept) {
  if (const char* problem = kit::FolderPathProblem(path)) return {{}, problem};
  std::wstring wide = FullFolder(path);
  if (wide.empty()) return {{}, "it is not a full path"};
  if (IsRoot(wide)) return {{}, "it is the root of a drive or a share"};

  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return {wide, {}};
    }
    return {{}, "it cannot be examined: " + winlib::SystemMessage(error)};
  }
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    return {{}, "it is a link to another place, not a folder of its own"};
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {{}, "it is not a folder"};

  std::optional<FileIdentity> identity = IdentityOf(wide, false);
  if (!identity) {
    return {{}, "it cannot be examined: " + winlib::SystemMessage(::GetLastError())};
  }
  if (const std::string* windows = kept.Windows(*identity)) {
    return {{}, "it is the Windows folder " + *windows};
  }
  if (const std::string* keptFolder = kept.Kept(*identity)) {
    return {{}, "it is, or holds, the folder " + *keptFolder + ", which Windows or a user keeps"};
  }
  // Folders above are opened following links: whatever way leads there, a folder that lies
  // inside the Windows folder stays.
  for (const std::wstring& above : FoldersAbove(wide)) {
    std::optional<FileIdentity> aboveIdentity = IdentityOf(above, true);
    if (!aboveIdentity) continue;
    if (const std::string* windows = kept.Windows(*aboveIdentity)) {
      return {{}, "it lies inside the Windows folder " + *windows};
    }
  }
  return {wide, {}};
}

}  // namespace

FolderVerdict FolderToDelete(const std::wstring& path, const ProtectedSet& kept) {
  return JudgeForDeletion(path, kept);
}

FolderVerdict FolderToInstall(const std::wstring& path, const ProtectedSet& kept) {
  FolderVerdict verdict = JudgeForDeletion(path, kept);
  if (!verdict.allowed()) return verdict;
  if (::GetFileAttributesW(verdict.folder.c_str()) != INVALID_FILE_ATTRIBUTES) return verdict;
  // Not there yet: FolderToDelete had nothing to look at. What the folders above it are decides
  // where it will be made, so the uninstaller's test of them is asked now.
  for (const std::wstring& above : FoldersAbove(verdict.folder)) {
    std::optional<FileIdentity> identity = IdentityOf(above, true);
    if (!identity) continue;
    if (const std::string* windows = kept.Windows(*identity)) {
      return {{}, "it would lie inside the Windows folder " + *windows};
    }
  }
  return verdict;
}

std::optional<std::wstring> ProgramGroupFolder(const std::wstring& programs,
                                               const std::wstring& appName) {
  if (kit::AppNameProblem(appName) != nullptr) return std::nullopt;
  std::optional<std::wstring> folder = ConfiguredFolder(programs);
  if (!folder || programs.empty()) return std::nullopt;
  return kit::ProgramGroupIn(*folder, appName);
}

std::optional<std::string> UninstallEntryKey(const std::string& appName) {
  if (kit::AppNameProblem(appName) != nullptr) return std::nullopt;
  return kit::UninstallEntryKeyFor(appName);
}

std::optional<std::wstring> IconTargetPath(const std::wstring& appPath,
                                           const std::wstring& target) {
  if (kit::RelativePathProblem(target) != nullptr) return std::nullopt;
  std::optional<std::wstring> base = ConfiguredFolder(appPath);
  if (!base) return std::nullopt;
  // The folders from AppPath down, each without a trailing "\" (with one, the system looks
  // at what a link leads to): a link among them would lead the deletion elsewhere.
  std::wstring file = *base;
  if (file.back() == L'\\') file.pop_back();
  for (size_t from = 0;;) {
    DWORD attributes = ::GetFileAttributesW((from == 0 ? *base : file).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      return std::nullopt;
    }
    size_t end = target.find_first_of(L"\\/", from);
    file += L'\\';
    file += target.substr(from, end == std::wstring::npos ? std::wstring::npos : end - from);
    if (end == std::wstring::npos) break;
    from = end + 1;
  }
  DWORD attributes = ::GetFileAttributesW(file.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
    return std::nullopt;
  }
  return file;
}

}  // namespace guards
