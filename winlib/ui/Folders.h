#pragma once
// What the folder dialog needs beyond winlib/Path: a typed name taken against the folder
// shown, and the subfolders listed. Paths are handled as text; nothing here changes the
// process's current folder.

#include <string>
#include <vector>

#include "winlib/Path.h"

namespace winlib::ui {

// Text typed relative to Base (a folder) made into a full path without a trailing "\"
// (GetFullPathNameA rules: "..", ".", drive-relative and absolute forms).
std::string ResolveFolder(const std::string& base, const std::string& typed);
// The names of the subfolders of Path, sorted without regard to case; no "." or "..".
std::vector<std::string> SubFolders(const std::string& path);

}  // namespace winlib::ui
