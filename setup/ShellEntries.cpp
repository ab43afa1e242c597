#include "setup/ShellEntries.h"

#include <windows.h>

#include "kit/InstallNames.h"
#include "setup/SetupSettings.h"
#include "setup/ShellLink.h"
#include "uninstall/NameRules.h"
#include "winlib/IniFile.h"
#include "winlib/Registry.h"
#include "winlib/ui/Dialogs.h"

namespace {

const char* kNothingMade = "No Start-menu shortcuts and no uninstall entry were made: ";

}  // namespace

std::string ShellEntriesRefusal(const std::string& programsFolder, const std::string& appName) {
  if (programsFolder.empty()) {
    return std::string(kNothingMade) + "the registry names no Start-menu Programs folder.";
  }
  if (const char* problem = AppNameProblem(appName)) {
    return std::string(kNothingMade) + "the application name \"" + appName + "\" " + problem +
           ", so it cannot name their folder and key.";
  }
  return {};
}

bool InstallShellEntries() {
  const std::string programs = winlib::ProgramsFolder();
  // What the uninstaller could not remove again is not made: an AppName of "..", "*" or ""
  // would name the Programs folder, every group or the Uninstall key itself.
  if (std::string refusal = ShellEntriesRefusal(programs, SetupSettings.AppName); !refusal.empty()) {
    winlib::ui::ShowMessage(refusal);
    return false;
  }
  const std::string groupFolder = kit::ProgramGroupIn(programs, SetupSettings.AppName);
  // An existing folder is fine, and a missing parent means the shortcuts will quietly fail to
  // save: neither stops the uninstall entry from being written.
  ::CreateDirectoryA(groupFolder.c_str(), nullptr);

  {
    const winlib::TIniFile config(SetupSettings.SourceDir + kSetupCfg);
    for (const std::string& line : config.ReadSectionValues("Icons")) {
      const auto [target, name] = winlib::SplitEntry(line);
      // A name may lead into a subfolder of the group, never out of it ("..\..\x") nor into
      // a stream or a device.
      if (RelativePathProblem(name) != nullptr) continue;
      CreateShellLink(kit::ShortcutTarget(SetupSettings.InstallDir, target), name, "", groupFolder);
    }
  }

  winlib::TRegistry registry(KEY_ALL_ACCESS);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // A key that cannot be created surfaces as the first write's error.
  registry.OpenKey(std::string(kUninstallKey) + SetupSettings.AppName, true);
  registry.WriteString(kit::kDisplayNameValue, SetupSettings.AppName);
  registry.WriteString(kit::kUninstallStringValue, kit::UninstallCommand(SetupSettings.InstallDir));
  return true;
}
