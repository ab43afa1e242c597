#include <windows.h>

#include <stdexcept>

#include "kitcheck/Workstation.h"
#include "winlib/ShellFolders.h"

namespace kitcheck {

// Read as Setup reads them (SetupSettings, the shell step); a value that is not text is no
// folder, which the plan shows as empty rather than stopping.
Workstation ThisWorkstation() {
  Workstation here;
  try {
    here.programFilesDir = winlib::ProgramFilesDir();
  } catch (const std::exception&) {
  }
  here.programsFolder = winlib::ProgramsFolderIfText();
  return here;
}

}  // namespace kitcheck
