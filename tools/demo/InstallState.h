#pragma once
// What an installation left on the machine, in the words a person checks it by: the files of
// the install folder, the shortcuts of the program group with their targets, the uninstall
// entry, and one registry value.

#include <windows.h>

#include <string>

namespace demo {

struct Installation {
  std::string appName;
  std::string installDir;  // with its trailing "\"
  HKEY unRegistryRoot = nullptr;  // the [UnRegistry] value: root, its name, key and value
  std::string unRegistryRootName;
  std::string unRegistryKey;
  std::string unRegistryValue;
};

// Fills Installation's [UnRegistry] value from the configuration file Config (a kit's Setup.Cfg
// or an install folder's setup.cfg). False, leaving it as it was, when Config names none of
// the two roots the uninstaller knows.
bool ReadUnRegistry(const std::string& config, Installation& installation);

// Prints the state to standard output.
void PrintState(const Installation& installation);

// The uninstall entry's UninstallString; empty when there is no entry.
std::string UninstallCommand(const std::string& appName);

}  // namespace demo
