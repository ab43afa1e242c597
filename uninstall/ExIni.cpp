#include "uninstall/ExIni.h"

#include <windows.h>

#include <cstring>

void TExInifile::Flush() {
  // WritePrivateProfileStringA with everything null but the file name asks the system to
  // write out the cache it keeps of that file. The name travels in a 256-byte buffer, as the
  // file-name fields of the profile functions once did.
  char name[256];
  size_t length = FileName().size() < sizeof name - 1 ? FileName().size() : sizeof name - 1;
  std::memcpy(name, FileName().data(), length);
  name[length] = '\0';
  ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, name);
}
