#pragma once
// Holds the helpers of the next run of any work crew in the job each takes until the calling
// thread has stopped taking jobs, so that a test sees what a stop leaves at a point fixed by
// construction: by then each helper holds one job at most, whatever the threads' speed.

#include <windows.h>

#include <atomic>
#include <cstddef>

#include "winlib/WorkCrew.h"

namespace testenv {

class HeldHelpers : public winlib::WorkCrew::Watch {
 public:
  HeldHelpers() { winlib::WorkCrew::SetWatch(this); }
  ~HeldHelpers() override {
    winlib::WorkCrew::SetWatch(nullptr);
    ::CloseHandle(ended_);
  }
  HeldHelpers(const HeldHelpers&) = delete;
  HeldHelpers& operator=(const HeldHelpers&) = delete;

  void Took(std::size_t) override {
    ++took;
    ::WaitForSingleObject(ended_, INFINITE);
  }
  void Ending() override { ::SetEvent(ended_); }

  std::atomic<unsigned> took{0};  // jobs the helpers took, in every run so far

 private:
  HANDLE ended_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

}  // namespace testenv
