#include "setup/SetupSettings.h"

#include <windows.h>

#include "kit/InstallNames.h"
#include "kit/KitFiles.h"
#include "winlib/IniFile.h"
#include "winlib/ProgramPath.h"
#include "winlib/Registry.h"

TSetupSettings SetupSettings;

void LoadSetupSettings() {
  SetupSettings.SourceDir = winlib::ProgramFolder();

  winlib::TRegistry registry(KEY_READ);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  registry.OpenKeyReadOnly("SOFTWARE\\Microsoft\\Windows\\CurrentVersion");

  winlib::TIniFile ini(SetupSettings.SourceDir + kit::kSetupCfg);
  const char* section = "Settings";
  SetupSettings.AppName = ini.ReadString(section, "AppName", "");
  SetupSettings.Version = ini.ReadString(section, "Version", "");
  const std::string programFiles = registry.ReadString("ProgramFilesDir");
  SetupSettings.DefaultInstallDir = kit::ProposedInstallFolder(programFiles, ini.ReadString(section, "InstallPath", ""));
  SetupSettings.RegFile = ini.ReadString(section, "RegFile", "");
  SetupSettings.ZipFile = SetupSettings.SourceDir + ini.ReadString(section, "ZipName", "");
  SetupSettings.ReadMe = ini.ReadString(section, "ReadMe", "");
  SetupSettings.DontReplace = ini.ReadString(section, "DontReplace", "");
  SetupSettings.DontReplace2 = ini.ReadString(section, "DontReplace2", "");
  SetupSettings.CopySetup = ini.ReadInteger(section, "CopySetup", 0) != 0;
}
