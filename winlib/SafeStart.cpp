#include "winlib/SafeStart.h"

#include <windows.h>

namespace winlib {

void RestrictDllSearch() {
  // SetDefaultDllDirectories arrived with Windows 8 (and an update for 7); look it up so the
  // program still starts where it is missing, and fall back to taking the current folder
  // out of the search.
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
  auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (setDefault != nullptr) setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
  ::SetDllDirectoryA("");
}

}  // namespace winlib
