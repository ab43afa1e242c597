#pragma once
// Another process that holds a folder's install lock as a running Setup (shared) or a removal
// (exclusive) would on another workstation (tests/common/InstallLockHolder.cpp), started and
// killed by the test. The test waits for what it got, a state, never for a time.

#include <optional>
#include <string>

#include "tests/common/TestEnv.h"
#include "windriver/WindowDriver.h"

namespace testenv {

class LockHolder {
 public:
  enum class Kind { Shared, Exclusive };
  // Starts the holder on Folder's lock and waits until it says what it got.
  LockHolder(const std::string& folder, Kind kind);
  // Kills it when it still runs.
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // "held", "busy", "nofolder" or "failed: " and the problem; empty when it said nothing.
  const std::string& Got() const { return got_; }
  // Ends the holder as a crash or the task manager would, and waits until it has gone.
  void Kill();

 private:
  TempDir dir_{"holder"};
  std::optional<driver::Process> process_;
  std::string got_;
};

}  // namespace testenv
