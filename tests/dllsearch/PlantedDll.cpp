// A stand-in for a DLL that someone dropped beside a program or into its current folder
// under the name of a system DLL. Whoever loads it, it leaves "<its own file>.loaded" beside
// itself, so a test sees which copy was loaded without any cooperation of the loader.
#include <windows.h>

#include <string>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  char path[MAX_PATH];
  DWORD length = ::GetModuleFileNameA(self, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return TRUE;
  std::string marker = std::string(path, length) + ".loaded";
  HANDLE file = ::CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  // Loading succeeds, as a real planted DLL's would: nothing may depend on it failing.
  return TRUE;
}
