#pragma once
// What an installation left on the machine, in the words a person checks it by: the files of
// the install folder, the shortcuts of the program group with their targets, the uninstall
// entry, and one registry value.

#include <string>

namespace demo {

struct Installation {
  std::string appName;
  std::string installDir;  // with its trailing "\"
  std::string unRegistryKey;    // below HKEY_CURRENT_USER
  std::string unRegistryValue;
};

// Prints the state to standard output.
void PrintState(const Installation& installation);

// The uninstall entry's UninstallString; empty when there is no entry.
std::string UninstallCommand(const std::string& appName);

}  // namespace demo
