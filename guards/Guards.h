#pragma once
// Every decision on what the uninstaller may delete, in one place. An uninstaller that
// deletes the wrong folder destroys a user's data, so each path or name taken from the
// configuration or the registry passes one of these before anything is removed. They only
// decide; the callers delete.
//
// Paths and names come in wide, as they were widened once where the configuration or the
// registry was read, and stay wide up to the file calls; only the reasons are narrow text.
// The order is always the same: the text is judged by the name rules (NameRules.h) before the
// system resolves anything, so a wildcard, a device or a stream never reaches a file call;
// then the folder is compared with the protected folders by what it is on disk (volume and
// file index), so another spelling of a kept folder (8.3 names, "/" for "\", a link, a
// drive letter made with subst, a mapped drive or an administrative share) cannot pass.

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "winlib/FileIdentity.h"

namespace guards {

// The folders a deletion must leave alone, by identity.
class ProtectedSet {
 public:
  // Folders: each of them and each folder above it (found by its path's parts) is kept.
  // Windows: nothing inside these folders is deleted either. Paths that do not exist are
  // passed over. Links are followed, so a kept folder reached through a link keeps what the
  // link leads to.
  ProtectedSet(const std::vector<std::wstring>& folders, const std::vector<std::wstring>& windows);
  ProtectedSet() = default;

  // The path of the kept folder that has this identity (a folder itself or one above it),
  // or nullptr.
  const std::string* Kept(const winlib::FileIdentity& identity) const;
  // The path of the Windows folder with this identity, or nullptr.
  const std::string* Windows(const winlib::FileIdentity& identity) const;

 private:
  std::vector<std::pair<winlib::FileIdentity, std::string>> kept_;
  std::vector<std::pair<winlib::FileIdentity, std::string>> windows_;
};

// What DeleteFolder may do with a folder: Folder is the full path to remove when Refusal is
// empty; else Refusal says why it stays, as a phrase ("it is a link to another place").
struct FolderVerdict {
  std::wstring folder;
  std::string refusal;
  bool allowed() const { return refusal.empty(); }
};

// Judges Path for removal with everything in it. Refused: a text that FolderPathProblem
// refuses; a drive or share root; a file, or a folder that is a link (junction, symbolic link,
// mount point); one of Kept's folders or a folder above one; a folder inside a Windows
// folder; a folder that cannot be examined. A path that does not exist is allowed: there is
// nothing to remove, and nothing kept can be there.
FolderVerdict FolderToDelete(const std::wstring& path, const ProtectedSet& kept);

// Judges Path as an install folder: one that the uninstaller's FolderToDelete will let go
// again once it holds the application. Refused what FolderToDelete refuses, and a folder not
// made yet that would lie inside a Windows folder (the nearest folder above it that exists
// decides, reached as the system will reach it). A new folder inside a kept folder
// (C:\Program Files\App) is allowed. Folder is the full path when allowed.
FolderVerdict FolderToInstall(const std::wstring& path, const ProtectedSet& kept);

// Programs + "\" + AppName (without a trailing "\" of Programs), or nothing unless that names
// one folder directly inside a known Programs folder: Programs passes FolderPathProblem and
// AppName passes AppNameProblem. FolderToDelete still judges the folder itself.
std::optional<std::wstring> ProgramGroupFolder(const std::wstring& programs,
                                               const std::wstring& appName);

// The uninstall entry's key below HKEY_LOCAL_MACHINE for AppName, or nothing when AppName
// fails AppNameProblem, so no other key below Uninstall is touched.
std::optional<std::string> UninstallEntryKey(const std::string& appName);

// The file AppPath + "\" + Target as a full path, or nothing unless AppPath passes
// FolderPathProblem, Target passes RelativePathProblem (so it stays inside AppPath by its
// text), and neither a folder on the way from AppPath down to it nor the file itself is a
// link or a folder.
std::optional<std::wstring> IconTargetPath(const std::wstring& appPath, const std::wstring& target);

}  // namespace guards
