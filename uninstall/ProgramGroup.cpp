#include "uninstall/ProgramGroup.h"

#include <optional>

#include "guards/Guards.h"
#include "uninstall/DeleteFolder.h"
#include "uninstall/FolderKept.h"
#include "uninstall/UninstallSettings.h"
#include "winlib/ShellFolders.h"
#include "winlib/Wide.h"

std::string RemoveProgramGroup() {
  // The registry's value is read through the ANSI calls and widened once, here.
  std::optional<std::wstring> group = guards::ProgramGroupFolder(
      winlib::ToWide(winlib::ProgramsFolder()), UninstallSettings.WideAppName);
  if (!group) return {};
  return FolderKeptText(winlib::FromWide(*group), DeleteFolder(*group));
}
