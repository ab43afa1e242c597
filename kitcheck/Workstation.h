#pragma once
// What of the workstation a kit's plan depends on: the folders Setup reads from the registry.
// On Windows they are this machine's; natively, those of a default Windows installation, with
// the Programs folder named only by its role.

#include <string>

namespace kitcheck {

struct Workstation {
  std::string programFilesDir;  // ProgramFilesDir, below which the install folder is proposed
  std::string programsFolder;   // the Start menu's Programs folder, which holds the program group
  bool assumed = false;         // true when these are not read from a real registry
};

Workstation ThisWorkstation();

}  // namespace kitcheck
