#include "setup/SetupSettings.h"

#include <windows.h>

#include "winlib/IniFile.h"
#include "winlib/ProgramPath.h"
#include "winlib/Registry.h"

TSetupSettings SetupSettings;

std::string ExtractFilePath(const std::string& path) {
  size_t last = path.find_last_of("\\:");
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

void LoadSetupSettings() {
  SetupSettings.SourceDir = winlib::ProgramFolder();

  winlib::TRegistry registry(KEY_READ);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  registry.OpenKeyReadOnly("SOFTWARE\\Microsoft\\Windows\\CurrentVersion");

  winlib::TIniFile ini(SetupSettings.SourceDir + kSetupCfg);
  const char* section = "Settings";
  SetupSettings.AppName = ini.ReadString(section, "AppName", "");
  SetupSettings.Version = ini.ReadString(section, "Version", "");
  SetupSettings.DefaultInstallDir = registry.ReadString("ProgramFilesDir") + "\\";
  SetupSettings.DefaultInstallDir += ini.ReadString(section, "InstallPath", "");
  SetupSettings.RegFile = ini.ReadString(section, "RegFile", "");
  SetupSettings.ZipFile = SetupSettings.SourceDir + ini.ReadString(section, "ZipName", "");
  SetupSettings.ReadMe = ini.ReadString(section, "ReadMe", "");
  SetupSettings.DontReplace = ini.ReadString(section, "DontReplace", "");
  SetupSettings.DontReplace2 = ini.ReadString(section, "DontReplace2", "");
  SetupSettings.CopySetup = ini.ReadInteger(section, "CopySetup", 0) != 0;
}
