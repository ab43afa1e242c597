// The file system of a test build of UNZDLL.DLL that fails the way a bug inside the library
// would: an exception deep in the engine, on the first file it tries to write. It lets a
// test see the interface's fault status and the installer's answer to it.

#include <stdexcept>

#include "unzip/UnzDllFileSystem.h"
#include "unzip/Win32FileSystem.h"

namespace unzip {
namespace {

class FaultyFileSystem : public Win32FileSystem {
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
