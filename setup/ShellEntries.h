#pragma once
// The installer's place in the shell: the program group folder in the Start menu with one
// shortcut per [Icons] entry, and the uninstall entry by which the system lists the
// application as removable. The uninstaller finds both again by AppName.

#include <string>

// The current user's Start-menu Programs folder: HKEY_CURRENT_USER
// "Software\MicroSoft\Windows\CurrentVersion\Explorer\Shell Folders" value "Programs", as
// stored (REG_EXPAND_SZ is not expanded, a trailing "\" is kept). Empty when the subkey or the
// value is absent. A value that is not text raises "Invalid data type for 'Programs'".
std::string StartMenuProgramsFolder();

// The uninstall entry's key below HKEY_LOCAL_MACHINE: this prefix followed by AppName.
inline constexpr const char* kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Reads SetupSettings.AppName, InstallDir and SourceDir; COM must be initialised on this thread.
// Creates the folder Programs + "\" + AppName (one level; failure ignored), calls
// CreateShellLink(InstallDir + Target, Name, "", group folder) for each [Icons] entry of
// SourceDir + "Setup.Cfg" in list order, then writes "DisplayName" = AppName and
// "UninstallString" = the quoted InstallDir + "Uninstall.Exe" as REG_SZ into
// kUninstallKey + AppName, created when missing; other values there are kept.
// Catches nothing: an error from the Programs lookup, from CreateShellLink or
// "Failed to set data for 'DisplayName'" when the key cannot be opened ends the routine at that
// step, with what was made before left in place.
void InstallShellEntries();
