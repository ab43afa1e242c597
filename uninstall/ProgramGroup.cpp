#include "uninstall/ProgramGroup.h"

#include <optional>

#include "guards/Guards.h"
#include "uninstall/DeleteFolder.h"
#include "uninstall/FolderKept.h"
#include "uninstall/UninstallSettings.h"
#include "winlib/ShellFolders.h"

std::string RemoveProgramGroup() {
  std::optional<std::string> group =
      guards::ProgramGroupFolder(winlib::ProgramsFolder(), UninstallSettings.AppName);
  if (!group) return {};
  return FolderKeptText(*group, DeleteFolder(*group));
}
