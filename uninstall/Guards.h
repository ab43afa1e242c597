#pragma once
// Every decision on what the uninstaller may delete, in one place. An uninstaller that
// deletes the wrong folder destroys a user's data, so each path or name taken from the
// configuration or the registry passes one of these before anything is removed. They only
// decide; the callers delete.

#include <optional>
#include <string>
#include <vector>

// Path as the system resolves it (GetFullPathNameA: "/" becomes "\", "." and ".." are
// resolved, trailing dots and blanks of a name are dropped; then the long form of names that
// exist), without a trailing "\" except at a drive root. Nothing when Path is not a full
// path: it must begin with a drive letter, ":" and "\", or be a UNC path "\\server\share...";
// drive-relative (C:x), root-relative (\x), relative and device (\\?\, \\.\) paths are not.
std::optional<std::string> FullPath(const std::string& path);

// Whether Outer is Inner or one of the folders above it, both as FullPath gives them,
// without regard to letter case.
bool SameOrAbove(const std::string& outer, const std::string& inner);

// The folder DeleteFolder removes for Path, or nothing when it must not remove it: Path is
// empty or not a full path, is a drive or share root, or is or contains one of Protected
// (full paths of folders the system or the user keeps, see ProtectedFolders.h).
std::optional<std::string> FolderToDelete(const std::string& path,
                                          const std::vector<std::string>& protectedFolders);

// Programs + "\" + AppName, or nothing unless that names one folder directly inside a known
// Programs folder: Programs not empty, AppName not empty, without "\" or "/", and not made
// of dots and blanks only ("." and ".." included; the system drops trailing dots and blanks,
// so such a name would mean the Programs folder itself or its parent).
std::optional<std::string> ProgramGroupFolder(const std::string& programs,
                                              const std::string& appName);

// The uninstall entry's key below HKEY_LOCAL_MACHINE for AppName, or nothing when AppName is
// not one key name (empty, holding "\", or made of dots and blanks only), so no other key
// below Uninstall is touched.
std::optional<std::string> UninstallEntryKey(const std::string& appName);

// The file AppPath + "\" + Target as a full path, or nothing unless AppPath is a full path
// and that file lies inside it (a Target such as ..\x or one that resolves to AppPath itself
// is refused).
std::optional<std::string> IconTargetPath(const std::string& appPath, const std::string& target);
