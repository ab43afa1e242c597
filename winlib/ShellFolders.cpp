#include "winlib/ShellFolders.h"

#include <windows.h>

#include <exception>

#include "winlib/Registry.h"

namespace winlib {

std::string ProgramsFolder() {
  TRegistry registry(KEY_ALL_ACCESS);
  registry.SetRootKey(HKEY_CURRENT_USER);
  // The subkey opens relative to the current key, so without the Explorer key there is no
  // Programs folder to find; its own values are not ours to read.
  if (!registry.OpenKey(kExplorerKey, true) && !registry.OpenKeyReadOnly(kExplorerKey)) return {};
  // A user without write access to Shell Folders can still read it.
  if (!registry.OpenKey(kShellFoldersKey, false) && !registry.OpenKeyReadOnly(kShellFoldersKey)) {
    return {};
  }
  return registry.ReadString("Programs");
}

std::string ProgramsFolderIfText() {
  TRegistry registry(KEY_READ);
  registry.SetRootKey(HKEY_CURRENT_USER);
  if (!registry.OpenKeyReadOnly(std::string(kExplorerKey) + "\\" + kShellFoldersKey)) return {};
  try {
    return registry.ReadString("Programs");
  } catch (const std::exception&) {
    return {};  // not text: it names no folder
  }
}

std::string ProgramFilesDir() {
  TRegistry registry(KEY_READ);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  registry.OpenKeyReadOnly(kCurrentVersionKey);
  return registry.ReadString(kProgramFilesDirValue);
}

}  // namespace winlib
