#include "unzip/UnzDllFileSystem.h"

#include "unzip/Win32FileSystem.h"

namespace unzip {

FileSystem& DllFileSystem() {
  static Win32FileSystem fs;
  return fs;
}

}  // namespace unzip
