#pragma once
// The installer's one record of settings, loaded from Setup.Cfg in the installer's own folder
// while the splash window is created, and read and assigned directly by the windows, the
// install procedure and the shell step.

#include <string>

struct TSetupSettings {
  std::string AppName;
  std::string InstallDir;  // set when OK is pressed; always ends with "\" from then on
  std::string ZipFile;     // SourceDir + ZipName
  std::string DontReplace;
  std::string DontReplace2;
  std::string Version;
  std::string RegFile;
  std::string ReadMe;
  std::string SourceDir;          // the installer's own folder, always ending with "\"
  std::string DefaultInstallDir;  // ProgramFilesDir + "\" + InstallPath
  std::string Publisher;          // for the uninstall entry only; empty when the kit names none
  bool CopySetup = false;
};

extern TSetupSettings SetupSettings;

// Fills SetupSettings from the registry and SourceDir + "Setup.Cfg", in this order: SourceDir,
// AppName, Version, DefaultInstallDir, RegFile, ZipFile, ReadMe, DontReplace, DontReplace2,
// CopySetup, Publisher. A missing file reads as empty. A ProgramFilesDir that is not text raises
// "Invalid data type for 'ProgramFilesDir'"; the fields after it then keep their values.
void LoadSetupSettings();
