#include "setup/SetupSettings.h"

#include <windows.h>

#include "kit/ConfigKeys.h"
#include "kit/InstallNames.h"
#include "kit/KitFiles.h"
#include "winlib/IniFile.h"
#include "winlib/ProgramPath.h"
#include "winlib/ShellFolders.h"

TSetupSettings SetupSettings;

void LoadSetupSettings() {
  SetupSettings.SourceDir = winlib::ProgramFolder();

  winlib::TIniFile ini(SetupSettings.SourceDir + kit::kSetupCfg);
  const char* section = kit::kSettingsSection;
  SetupSettings.AppName = ini.ReadString(section, kit::kAppNameKey, "");
  SetupSettings.Version = ini.ReadString(section, kit::kVersionKey, "");
  const std::string programFiles = winlib::ProgramFilesDir();
  SetupSettings.DefaultInstallDir = kit::ProposedInstallFolder(programFiles, ini.ReadString(section, kit::kInstallPathKey, ""));
  SetupSettings.RegFile = ini.ReadString(section, kit::kRegFileKey, "");
  SetupSettings.ZipFile = SetupSettings.SourceDir + ini.ReadString(section, kit::kZipNameKey, "");
  SetupSettings.ReadMe = ini.ReadString(section, kit::kReadMeKey, "");
  SetupSettings.DontReplace = ini.ReadString(section, kit::kDontReplaceKey, "");
  SetupSettings.DontReplace2 = ini.ReadString(section, kit::kDontReplace2Key, "");
  SetupSettings.CopySetup = ini.ReadInteger(section, kit::kCopySetupKey, 0) != 0;
  SetupSettings.Publisher = ini.ReadString(section, kit::kPublisherKey, "");
}
