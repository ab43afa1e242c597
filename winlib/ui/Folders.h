#pragma once
// Folder helpers for the folder dialog and the install procedure, on the ANSI file API.
// Paths are handled as text; nothing here changes the process's current folder.

#include <string>
#include <vector>

namespace winlib::ui {

// An existing folder (GetFileAttributesA reports the directory attribute).
bool DirectoryExists(const std::string& path);
// Creates Path with every missing parent. True when the folder exists afterwards; when not,
// GetLastError tells why the folder that failed could not be made.
bool ForceDirectories(const std::string& path);
// The path without trailing "\", except for a drive root ("C:\") or a bare "\".
std::string ExcludeTrailingBackslash(const std::string& path);
// The folder that holds Path; Path itself for a root.
std::string ParentFolder(const std::string& path);
// Text typed relative to Base (a folder) made into a full path without a trailing "\"
// (GetFullPathNameA rules: "..", ".", drive-relative and absolute forms).
std::string ResolveFolder(const std::string& base, const std::string& typed);
// The names of the subfolders of Path, sorted without regard to case; no "." or "..".
std::vector<std::string> SubFolders(const std::string& path);

}  // namespace winlib::ui
