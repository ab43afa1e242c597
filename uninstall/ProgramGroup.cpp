#include "uninstall/ProgramGroup.h"

#include <optional>

#include "uninstall/DeleteFolder.h"
#include "uninstall/Guards.h"
#include "uninstall/UninstallSettings.h"
#include "winlib/Registry.h"

std::string ProgramsFolder() {
  winlib::TRegistry registry(KEY_ALL_ACCESS);
  registry.SetRootKey(HKEY_CURRENT_USER);
  // Opened with create semantics, as the installer does. The subkey is opened relative to
  // the current key, so without this key there is no Programs folder to find.
  const char* explorer = "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer";
  if (!registry.OpenKey(explorer, true) && !registry.OpenKeyReadOnly(explorer)) return {};
  if (!registry.OpenKey("Shell Folders", false) && !registry.OpenKeyReadOnly("Shell Folders")) {
    return {};
  }
  return registry.ReadString("Programs");
}

void RemoveProgramGroup() {
  std::optional<std::string> group =
      ProgramGroupFolder(ProgramsFolder(), UninstallSettings.AppName);
  if (group) DeleteFolder(*group);
}
