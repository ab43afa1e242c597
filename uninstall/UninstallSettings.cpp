#include "uninstall/UninstallSettings.h"

#include "uninstall/ExIni.h"

TUninstallSettings UninstallSettings;

void LoadUninstallSettings(const TExInifile& ini) {
  UninstallSettings.AppName = ini.ReadString("Settings", "AppName", "");
  UninstallSettings.AppPath = ini.ReadString("Settings", "AppPath", "");
  UninstallSettings.RootKey = ini.ReadString("UnRegistry", "RootKey", "");
  UninstallSettings.Root = RootKeyFor(UninstallSettings.RootKey);
  UninstallSettings.OpenKey = ini.ReadString("UnRegistry", "OpenKey", "");
  UninstallSettings.KeyValue = ini.ReadString("UnRegistry", "KeyValue", "");
}

HKEY RootKeyFor(const std::string& name) {
  if (name == "HKEY_CURRENT_USER") return HKEY_CURRENT_USER;
  if (name == "HKEY_LOCAL_MACHINE") return HKEY_LOCAL_MACHINE;
  return nullptr;
}

std::string AppPathFor(const std::string& folder) {
  bool driveRoot = folder.size() == 3 && folder[1] == ':' && folder[2] == '\\';
  if (driveRoot || folder.empty() || folder.back() != '\\') return folder;
  return folder.substr(0, folder.size() - 1);
}
