#pragma once
// The names an installation gives what it makes, formed from the settings alone: the install
// folder proposed and the one OK takes, each shortcut's file, target and working folder, and
// the uninstall entry's values. Portable (no Windows headers), so that the kit checker's plan
// names them by the very rules Setup follows.

#include <string>

namespace kit {

// The install-folder box's first text: ProgramFilesDir + "\" + InstallPath, whatever either holds.
std::string ProposedInstallFolder(const std::string& programFilesDir, const std::string& installPath);

// InstallDir for a full folder path: the folder with one "\" at its end, as Setup makes it of
// the install-folder box's text when OK is pressed; the checker's plan takes it of the folder
// proposed.
std::string InstallDirFor(const std::string& folder);

// The folder part of a path: everything up to and including its last "\" or ":"; empty
// when it has neither. A shortcut's working folder is this of its target.
std::string ExtractFilePath(const std::string& path);

// The program group: the folder named AppName in the Start menu's Programs folder.
std::string ProgramGroupIn(const std::string& programsFolder, const std::string& appName);

// What an [Icons] line Target=Name makes in the program group folder Group.
std::string ShortcutTarget(const std::string& installDir, const std::string& target);
std::string ShortcutFile(const std::string& groupFolder, const std::string& name);

// The uninstall entry's two values; the system runs the second as a command line.
inline constexpr const char* kDisplayNameValue = "DisplayName";
inline constexpr const char* kUninstallStringValue = "UninstallString";
std::string UninstallCommand(const std::string& installDir);

}  // namespace kit
