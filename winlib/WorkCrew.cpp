#include "winlib/WorkCrew.h"

#include <algorithm>

namespace winlib {
namespace {

std::atomic<WorkCrew::Watch*> watch{nullptr};

}  // namespace

void WorkCrew::SetWatch(Watch* w) { watch = w; }

WorkCrew::WorkCrew(unsigned helpers) {
  for (unsigned i = 0; i < helpers; ++i) {
    HANDLE thread = ::CreateThread(nullptr, 0, &HelperMain, this, 0, nullptr);
    if (!thread) break;
    threads_.push_back(thread);
  }
}

WorkCrew::~WorkCrew() {
  ::AcquireSRWLockExclusive(&lock_);
  ending_ = true;
  ::ReleaseSRWLockExclusive(&lock_);
  ::WakeAllConditionVariable(&started_);
  for (HANDLE thread : threads_) {
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
  }
}

unsigned WorkCrew::HelpersFor(unsigned limit) {
  SYSTEM_INFO system;
  ::GetSystemInfo(&system);
  unsigned others = system.dwNumberOfProcessors > 1 ? system.dwNumberOfProcessors - 1 : 0;
  return std::min(limit, others);
}

DWORD WINAPI WorkCrew::HelperMain(void* crew) {
  static_cast<WorkCrew*>(crew)->Help();
  return 0;
}

bool WorkCrew::Take(std::size_t& index) {
  if (stop_) return false;
  index = next_++;
  return index < count_;
}

// Each helper joins every run exactly once, and the caller waits until all have left it, so a
// helper never holds a job of a run that has ended.
void WorkCrew::Help() {
  unsigned joined = 0;
  ::AcquireSRWLockExclusive(&lock_);
  for (;;) {
    while (!ending_ && run_ == joined) {
      ::SleepConditionVariableSRW(&started_, &lock_, INFINITE, 0);
    }
    if (ending_) break;
    joined = run_;
    const std::function<void(std::size_t)>& job = *job_;
    ::ReleaseSRWLockExclusive(&lock_);
    for (std::size_t index; Take(index);) {
      if (Watch* w = watch) w->Took(index);
      job(index);
    }
    ::AcquireSRWLockExclusive(&lock_);
    ++through_;
    ::WakeConditionVariable(&finished_);
  }
  ::ReleaseSRWLockExclusive(&lock_);
}

void WorkCrew::Run(std::size_t count, const std::function<void(std::size_t)>& job,
                   const std::function<bool(std::size_t)>& goOn) {
  if (count == 0) return;
  ::AcquireSRWLockExclusive(&lock_);
  job_ = &job;
  count_ = count;
  next_ = 0;
  stop_ = false;
  through_ = 0;
  ++run_;
  ::ReleaseSRWLockExclusive(&lock_);
  ::WakeAllConditionVariable(&started_);

  // The helpers hold Job by reference: whatever way this thread leaves (GoOn may throw, a
  // copy of a path may fail), it stops the run and waits for them first.
  struct WaitForHelpers {
    WorkCrew& crew;
    ~WaitForHelpers() {
      crew.stop_ = true;
      if (Watch* w = watch) w->Ending();
      ::AcquireSRWLockExclusive(&crew.lock_);
      while (crew.through_ < crew.threads_.size()) {
        ::SleepConditionVariableSRW(&crew.finished_, &crew.lock_, INFINITE, 0);
      }
      crew.job_ = nullptr;
      ::ReleaseSRWLockExclusive(&crew.lock_);
    }
  } wait{*this};
  for (std::size_t index; Take(index);) {
    if (!goOn(index)) break;
    job(index);
  }
}

}  // namespace winlib
