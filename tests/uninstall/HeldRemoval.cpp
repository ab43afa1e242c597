// What a test build of Uninstall.exe (held\Uninstall.exe) adds to the program: it holds a
// removal inside a folder whose name begins with "held-", so that a test sees the removal
// under way however fast the machine is. When the walk tells the fifth file of that folder it
// stops at the point named after the folder (tests/common/HeldPoint.h), its window showing
// and answering, until the test lets it go. Meanwhile the helpers that empty the folder beside
// the walk each wait in the first file they took until the walk has stopped taking files, so
// what a cancel leaves there does not depend on the threads' speed either.

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <string>

#include "tests/common/HeldPoint.h"
#include "uninstall/RemovalProgress.h"
#include "winlib/Owner.h"
#include "winlib/Wide.h"
#include "winlib/WorkCrew.h"

namespace {

constexpr wchar_t kHeldLead[] = L"held-";
constexpr int kToldBeforeHold = 5;  // files of the folder the walk removes before it holds

class HeldRemoval : public RemovalProgress::Hold, public winlib::WorkCrew::Watch {
 public:
  HeldRemoval() {
    RemovalProgress::SetHold(this);
    winlib::WorkCrew::SetWatch(this);
  }

  // The folder is told before what it holds; its files only by the walk's own thread.
  bool HoldsAt(const std::wstring& path) override {
    std::size_t cut = path.find_last_of(L'\\');
    if (cut == std::wstring::npos) return false;
    std::wstring name = path.substr(cut + 1);
    if (name.rfind(kHeldLead, 0) == 0) {
      std::string point = winlib::FromWide(name);
      reached_ = testenv::HeldEvent(point, "reached");
      go_ = testenv::HeldEvent(point, "go");
      folder_ = path;
      told_ = 0;
      inFolder_ = true;
      return false;
    }
    if (!inFolder_ || path.compare(0, cut, folder_) != 0 || cut != folder_.size()) return false;
    if (++told_ != kToldBeforeHold) return false;
    ::SetEvent(reached_.get());
    return true;
  }
  bool Released() override { return ::WaitForSingleObject(go_.get(), 0) == WAIT_OBJECT_0; }

  void Took(std::size_t) override {
    if (inFolder_) ::WaitForSingleObject(stopped_.get(), INFINITE);
  }
  void Ending() override {
    if (!inFolder_) return;
    inFolder_ = false;
    ::SetEvent(stopped_.get());
  }

 private:
  std::wstring folder_;
  int told_ = 0;
  std::atomic<bool> inFolder_{false};  // the walk is emptying the held folder
  winlib::Handle reached_, go_;
  winlib::Handle stopped_{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
};

HeldRemoval held;

}  // namespace
