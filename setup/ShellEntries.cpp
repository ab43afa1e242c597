#include "setup/ShellEntries.h"

#include <windows.h>

#include "setup/SetupSettings.h"
#include "setup/ShellLink.h"
#include "winlib/IniFile.h"
#include "winlib/Registry.h"

std::string StartMenuProgramsFolder() {
  winlib::TRegistry registry(KEY_ALL_ACCESS);
  registry.SetRootKey(HKEY_CURRENT_USER);
  // The Explorer key is opened with create semantics and the outcome is not looked at; the
  // subkey then opens relative to it.
  registry.OpenKey("Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer", true);
  // A user without write access to Shell Folders can still read it.
  bool opened = registry.OpenKey("Shell Folders", false) || registry.OpenKeyReadOnly("Shell Folders");
  // Without the subkey the Explorer key is still current; its own values are not ours to read.
  if (!opened) return {};
  return registry.ReadString("Programs");
}

void InstallShellEntries() {
  const std::string groupFolder = StartMenuProgramsFolder() + "\\" + SetupSettings.AppName;
  // An existing folder is fine, and a missing parent means the shortcuts will quietly fail to
  // save: neither stops the uninstall entry from being written.
  ::CreateDirectoryA(groupFolder.c_str(), nullptr);

  {
    const winlib::TIniFile config(SetupSettings.SourceDir + kSetupCfg);
    for (const std::string& line : config.ReadSectionValues("Icons")) {
      const auto [target, name] = winlib::SplitEntry(line);
      CreateShellLink(SetupSettings.InstallDir + target, name, "", groupFolder);
    }
  }

  winlib::TRegistry registry(KEY_ALL_ACCESS);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // A key that cannot be created surfaces as the first write's error.
  registry.OpenKey(std::string(kUninstallKey) + SetupSettings.AppName, true);
  registry.WriteString("DisplayName", SetupSettings.AppName);
  // The system runs this value as a command line: unquoted, a path with blanks
  // (C:\Program Files\...) would let C:\Program.exe run in its place.
  registry.WriteString("UninstallString", "\"" + SetupSettings.InstallDir + "Uninstall.Exe\"");
}
