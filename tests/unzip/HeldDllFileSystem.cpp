// The file system of a test build of UNZDLL.DLL that holds the extraction where a test wants
// to look at it: before it writes a file whose name begins with "held-", it stops at the point
// of that name (tests/common/HeldPoint.h) until the test has looked. Meanwhile every other thread waits before its next file too, so the extraction
// stands still however fast the machine is, and a test sees the installer's window while the
// work is under way by construction rather than by making it large.

#include <windows.h>

#include <string>

#include "tests/common/HeldPoint.h"
#include "unzip/NativeFileSystem.h"
#include "unzip/UnzDllFileSystem.h"
#include "winlib/Owner.h"

namespace unzip {
namespace {

constexpr char kHeldLead[] = "held-";

class HeldFileSystem : public NativeFileSystem {
 public:
  std::unique_ptr<OutputFile> CreateOutput(Folder& folder, const std::string& name,
                                           std::string* error) override {
    if (name.rfind(kHeldLead, 0) == 0) {
      Hold(name);
    } else {
      ::WaitForSingleObject(going_.get(), INFINITE);
    }
    return NativeFileSystem::CreateOutput(folder, name, error);
  }

 private:
  void Hold(const std::string& name) {
    winlib::Handle reached = testenv::HeldEvent(name, "reached");
    winlib::Handle go = testenv::HeldEvent(name, "go");
    ::ResetEvent(going_.get());
    ::SetEvent(reached.get());
    ::WaitForSingleObject(go.get(), INFINITE);
    ::SetEvent(going_.get());
  }

  // Set while no file is held.
  winlib::Handle going_{::CreateEventA(nullptr, TRUE, TRUE, nullptr)};
};

}  // namespace

FileSystem& DllFileSystem() {
  static HeldFileSystem fs;
  return fs;
}

}  // namespace unzip
