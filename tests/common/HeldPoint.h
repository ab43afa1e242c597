#pragma once
// Where a test build of a program (held\UNZDLL.DLL, held\Uninstall.exe) stops at a point that
// a test names, and how the two meet: the build sets the event "<point> reached" once it has
// stopped there and goes on once the test sets "<point> go". A point is named after a file or
// folder of the test's own ("held-..." with a name unique to the test), so tests that run side
// by side never meet each other's events.

#include <windows.h>

#include <string>
#include <utility>

#include "windriver/WindowDriver.h"
#include "winlib/Owner.h"

namespace testenv {

// The event Which ("reached" or "go") of Point, made when neither side has made it yet.
inline winlib::Handle HeldEvent(const std::string& point, const char* which) {
  return winlib::Handle(::CreateEventA(nullptr, TRUE, FALSE, (point + " " + which).c_str()));
}

// The test's side of a point.
class HeldPoint {
 public:
  explicit HeldPoint(std::string point)
      : point_(std::move(point)), reached_(HeldEvent(point_, "reached")), go_(HeldEvent(point_, "go")) {}
  ~HeldPoint() { Release(); }  // a failed test leaves no program held
  HeldPoint(const HeldPoint&) = delete;
  HeldPoint& operator=(const HeldPoint&) = delete;

  const std::string& Point() const { return point_; }
  // True once the program has stopped at the point, within as long as a window is waited for.
  bool WaitReached() const {
    return ::WaitForSingleObject(reached_.get(), static_cast<DWORD>(driver::kDefaultWait.count())) ==
           WAIT_OBJECT_0;
  }
  void Release() const { ::SetEvent(go_.get()); }

 private:
  std::string point_;
  winlib::Handle reached_, go_;
};

}  // namespace testenv
