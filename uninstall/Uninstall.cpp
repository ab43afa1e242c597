// Uninstall.exe: no window of its own and no arguments; everything it does is in Modes.
#include <windows.h>

#include "uninstall/Modes.h"
#include "winlib/SafeStart.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Before anything can load a library: the copy runs from below the temporary folder.
  winlib::RestrictDllSearch();
  return RunUninstaller();
}
