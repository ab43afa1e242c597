#include "uninstall/ProtectedFolders.h"

#include <windows.h>
#include <shlobj.h>

#include "uninstall/Guards.h"
#include "winlib/Owner.h"

namespace {

void Add(std::vector<std::string>& folders, const std::string& path) {
  if (std::optional<std::string> full = FullPath(path)) folders.push_back(*full);
}

std::string ShellFolder(int csidl) {
  char path[MAX_PATH] = "";
  if (FAILED(::SHGetFolderPathA(nullptr, csidl | CSIDL_FLAG_DONT_VERIFY, nullptr,
                                SHGFP_TYPE_CURRENT, path))) {
    return {};
  }
  return path;
}

// The registry's Programs value, which the program group is found by. Read without the
// type check of TRegistry: a value that is not text protects nothing and must not stop the
// guard; the program group step reports it.
std::string RegistryPrograms() {
  winlib::RegKey key;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER,
                      "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                      KEY_READ, key.receive()) != ERROR_SUCCESS) {
    return {};
  }
  char value[MAX_PATH * 4];
  DWORD size = sizeof value - 1;
  DWORD type = 0;
  if (::RegQueryValueExA(key.get(), "Programs", nullptr, &type, reinterpret_cast<BYTE*>(value),
                         &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return {};
  }
  value[size] = '\0';
  return value;
}

}  // namespace

const std::vector<std::string>& ProtectedFolders() {
  static const std::vector<std::string> folders = CollectProtectedFolders();
  return folders;
}

std::vector<std::string> CollectProtectedFolders() {
  std::vector<std::string> folders;
  Add(folders, RegistryPrograms());
  char path[MAX_PATH + 1];
  if (UINT n = ::GetWindowsDirectoryA(path, MAX_PATH); n != 0 && n < MAX_PATH) Add(folders, path);
  if (UINT n = ::GetSystemDirectoryA(path, MAX_PATH); n != 0 && n < MAX_PATH) Add(folders, path);
  if (DWORD n = ::GetTempPathA(MAX_PATH, path); n != 0 && n < MAX_PATH) Add(folders, path);
  for (int csidl : {CSIDL_WINDOWS, CSIDL_SYSTEM, CSIDL_SYSTEMX86, CSIDL_PROGRAM_FILES,
                    CSIDL_PROGRAM_FILESX86, CSIDL_PROFILE, CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS,
                    CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_PERSONAL,
                    CSIDL_COMMON_DOCUMENTS, CSIDL_APPDATA, CSIDL_LOCAL_APPDATA}) {
    Add(folders, ShellFolder(csidl));
  }
  return folders;
}
