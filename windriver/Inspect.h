#pragma once
// Looking at what a program left on the disk the way a user would: whether a file or folder
// is there, what a folder holds, and a shortcut's fields read back through the shell-link
// object, as the shell itself will read them.

#include <optional>
#include <set>
#include <string>

namespace driver {

// COM on the calling thread (CoInitialize, a single-threaded apartment) for the life of the
// object; the shell-link object that ReadShortcut uses needs it.
class ComScope {
 public:
  ComScope();
  ~ComScope();
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
};

bool FileExists(const std::string& path);    // a file, not a folder
bool FolderExists(const std::string& path);  // a folder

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

}  // namespace driver
