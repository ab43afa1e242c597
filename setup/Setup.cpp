// Placeholder entry point; the window start-up sequence replaces it.
#include <windows.h>

#include "setup/SetupSettings.h"
#include "winlib/SafeStart.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  winlib::RestrictDllSearch();
  LoadSetupSettings();
  return 0;
}
