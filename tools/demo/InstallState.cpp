#include "tools/demo/InstallState.h"

#include <windows.h>

#include <cstdio>

#include "kit/ConfigKeys.h"
#include "kit/InstallNames.h"
#include "windriver/Inspect.h"
#include "winlib/Owner.h"
#include "winlib/Registry.h"
#include "winlib/ShellFolders.h"

namespace demo {
namespace {

using kit::kUninstallKey;

void ListTree(const std::string& folder, const std::string& indent) {
  WIN32_FIND_DATAA data;
  winlib::FindHandle find(::FindFirstFileA((folder + "\\*").c_str(), &data));
  if (!find) return;
  do {
    std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      std::printf("%s%s\\\n", indent.c_str(), name.c_str());
      ListTree(folder + "\\" + name, indent + "    ");
    } else {
      std::printf("%s%-28s %8lu bytes\n", indent.c_str(), name.c_str(), data.nFileSizeLow);
    }
  } while (::FindNextFileA(find.get(), &data));
}

std::string ReadValue(HKEY root, const std::string& key, const std::string& name, bool* exists) {
  winlib::TRegistry registry(KEY_READ);
  registry.SetRootKey(root);
  *exists = registry.OpenKeyReadOnly(key) && registry.ValueExists(name);
  return *exists ? registry.ReadString(name) : std::string();
}

}  // namespace

bool ReadUnRegistry(const std::string& config, Installation& installation) {
  auto read = [&](const char* key) {
    char value[1024] = "";
    ::GetPrivateProfileStringA(kit::kUnRegistrySection, key, "", value, sizeof value, config.c_str());
    return std::string(value);
  };
  std::string root = read(kit::kRootKeyKey);
  HKEY handle = ::lstrcmpiA(root.c_str(), kit::kCurrentUserRoot) == 0    ? HKEY_CURRENT_USER
                : ::lstrcmpiA(root.c_str(), kit::kLocalMachineRoot) == 0 ? HKEY_LOCAL_MACHINE
                                                                        : nullptr;
  if (handle == nullptr) return false;
  installation.unRegistryRoot = handle;
  installation.unRegistryRootName = root;
  installation.unRegistryKey = read(kit::kOpenKeyKey);
  installation.unRegistryValue = read(kit::kKeyValueKey);
  return true;
}

std::string UninstallCommand(const std::string& appName) {
  bool exists = false;
  return ReadValue(HKEY_LOCAL_MACHINE, kUninstallKey + appName, "UninstallString", &exists);
}

void PrintState(const Installation& installation) {
  std::string folder = installation.installDir.substr(0, installation.installDir.size() - 1);
  std::printf("  Install folder %s\n", installation.installDir.c_str());
  if (driver::FolderExists(folder)) {
    ListTree(folder, "    ");
  } else {
    std::printf("    (not there)\n");
  }

  // The Start-menu Programs folder as the installer finds it.
  std::string group = winlib::ProgramsFolderIfText() + "\\" + installation.appName;
  std::printf("  Program group %s\n", group.c_str());
  if (driver::FolderExists(group)) {
    for (const std::string& name : driver::FolderContents(group)) {
      std::printf("    %s\n", name.c_str());
      if (auto link = driver::ReadShortcut(group + "\\" + name)) {
        std::printf("        target          %s\n", link->target.c_str());
        std::printf("        working folder  %s\n", link->workingFolder.c_str());
      }
    }
  } else {
    std::printf("    (not there)\n");
  }

  std::string key = std::string(kUninstallKey) + installation.appName;
  std::printf("  Uninstall entry HKEY_LOCAL_MACHINE\\%s\n", key.c_str());
  bool exists = false;
  std::string displayName = ReadValue(HKEY_LOCAL_MACHINE, key, "DisplayName", &exists);
  if (exists) {
    std::printf("    DisplayName     = %s\n", displayName.c_str());
    std::printf("    UninstallString = %s\n", UninstallCommand(installation.appName).c_str());
  } else {
    std::printf("    (not there)\n");
  }

  if (installation.unRegistryRoot == nullptr) return;
  std::string value = ReadValue(installation.unRegistryRoot, installation.unRegistryKey,
                                installation.unRegistryValue, &exists);
  std::printf("  Registry value %s\\%s\\%s\n", installation.unRegistryRootName.c_str(),
              installation.unRegistryKey.c_str(), installation.unRegistryValue.c_str());
  std::printf("    %s\n", exists ? ("= " + value).c_str() : "(not there)");
}

}  // namespace demo
