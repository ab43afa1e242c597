#pragma once
// The uninstaller's one record of settings, loaded in removal mode from uninstall.cfg beside
// the program file and read directly by the removal steps. The file is read in the ANSI code
// page; the names that lead to a deletion are widened once, here, and the guards and the
// deletion take them wide. The narrow text stays for what the user is told and the registry.

#include <windows.h>

#include <string>

class TExInifile;

struct TUninstallSettings {
  std::string AppName;
  std::wstring WideAppName;  // AppName widened, for the program group
  std::string AppPath;
  std::wstring WideAppPath;  // AppPath widened, for the guards, the lock and the deletion
  std::string RootKey;
  std::string OpenKey;
  std::string KeyValue;
  HKEY Root = nullptr;  // RootKeyFor(RootKey): null unless RootKey is one of the two names
};

extern TUninstallSettings UninstallSettings;

// Reads, in this order, [Settings] AppName and AppPath and [UnRegistry] RootKey, OpenKey and
// KeyValue, and resolves RootKey.
void LoadUninstallSettings(const TExInifile& ini);

// HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE for exactly these names (letter case included);
// null for anything else, so an inexact name deletes nothing.
HKEY RootKeyFor(const std::string& name);

// The value relay mode records as AppPath for a folder that ends with "\": the folder
// without it, except that a drive root keeps it (C:\ stays C:\).
std::string AppPathFor(const std::string& folder);
