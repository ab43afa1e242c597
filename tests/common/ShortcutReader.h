#pragma once
// Reads shortcut files back through the shell-link object, the way the shell itself will,
// and lists what a folder holds.

#include <optional>
#include <set>
#include <string>

namespace shelltest {

struct ShortcutFields {
  std::string target;
  std::string workingFolder;
  std::string arguments;
};

// The fields of the .lnk at `path`; nothing when the file is absent or does not load.
// COM must be initialised on the calling thread.
std::optional<ShortcutFields> ReadShortcut(const std::string& path);

// Names of the files and folders directly inside a folder; empty when it is absent.
std::set<std::string> FolderContents(const std::string& folder);

}  // namespace shelltest
