#include "uninstall/UninstallSettings.h"

#include "kit/ConfigKeys.h"
#include "uninstall/ExIni.h"
#include "winlib/Wide.h"

TUninstallSettings UninstallSettings;

void LoadUninstallSettings(const TExInifile& ini) {
  UninstallSettings.AppName = ini.ReadString(kit::kSettingsSection, kit::kAppNameKey, "");
  UninstallSettings.WideAppName = winlib::ToWide(UninstallSettings.AppName);
  UninstallSettings.AppPath = ini.ReadString(kit::kSettingsSection, kit::kAppPathKey, "");
  UninstallSettings.WideAppPath = winlib::ToWide(UninstallSettings.AppPath);
  UninstallSettings.RootKey = ini.ReadString(kit::kUnRegistrySection, kit::kRootKeyKey, "");
  UninstallSettings.Root = RootKeyFor(UninstallSettings.RootKey);
  UninstallSettings.OpenKey = ini.ReadString(kit::kUnRegistrySection, kit::kOpenKeyKey, "");
  UninstallSettings.KeyValue = ini.ReadString(kit::kUnRegistrySection, kit::kKeyValueKey, "");
}

HKEY RootKeyFor(const std::string& name) {
  if (name == kit::kCurrentUserRoot) return HKEY_CURRENT_USER;
  if (name == kit::kLocalMachineRoot) return HKEY_LOCAL_MACHINE;
  return nullptr;
}

std::string AppPathFor(const std::string& folder) {
  bool driveRoot = folder.size() == 3 && folder[1] == ':' && folder[2] == '\\';
  if (driveRoot || folder.empty() || folder.back() != '\\') return folder;
  return folder.substr(0, folder.size() - 1);
}
