#pragma once
// The application's folder in the Start-menu Programs folder.

#include <string>

// The Programs folder as the registry names it (HKEY_CURRENT_USER
// Software\MicroSoft\Windows\CurrentVersion\Explorer, subkey Shell Folders, value Programs),
// taken unexpanded; empty when the subkey or the value is missing. A value that is not text
// raises "Invalid data type for 'Programs'".
std::string ProgramsFolder();

// Deletes the program group folder of UninstallSettings.AppName with everything in it, when
// ProgramGroupFolder (Guards.h) allows it.
void RemoveProgramGroup();
