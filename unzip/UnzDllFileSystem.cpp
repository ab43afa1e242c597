#include "unzip/UnzDllFileSystem.h"

#include "unzip/NativeFileSystem.h"

namespace unzip {

FileSystem& DllFileSystem() {
  static NativeFileSystem fs;
  return fs;
}

}  // namespace unzip
