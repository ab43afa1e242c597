// The file system of a test build of UNZDLL.DLL that fails the way a bug inside the library
// would: an exception deep in the engine, on the first file it tries to write. It lets a
// test see the interface's fault status and the installer's answer to it. It stays a small
// subclass of the Win32 seam rather than the tests' in-memory file system: the library is
// loaded by a test program or Setup.exe that looks at the real disk, and the fault it stands
// for is an exception, where the in-memory switches fail the way a disk does, as data.

#include <stdexcept>

#include "unzip/NativeFileSystem.h"
#include "unzip/UnzDllFileSystem.h"

namespace unzip {
namespace {

class FaultyFileSystem : public NativeFileSystem {
 public:
  std::unique_ptr<OutputFile> CreateOutput(Folder&, const std::string&, std::string*) override {
    throw std::runtime_error("injected fault");
  }
};

}  // namespace

FileSystem& DllFileSystem() {
  static FaultyFileSystem fs;
  return fs;
}

}  // namespace unzip
