#include "uninstall/ProgramGroup.h"

#include <optional>
#include <string>

#include "uninstall/DeleteFolder.h"
#include "uninstall/Guards.h"
#include "uninstall/UninstallSettings.h"
#include "winlib/ShellFolders.h"

void RemoveProgramGroup() {
  std::optional<std::string> group =
      ProgramGroupFolder(winlib::ProgramsFolder(), UninstallSettings.AppName);
  if (group) DeleteFolder(*group);
}
