#include "tests/common/LockHolder.h"

#include <gtest/gtest.h>

namespace testenv {

LockHolder::LockHolder(const std::string& folder, Kind kind) {
  std::string report = dir_ / "got.txt";
  // A "\" before the closing quote would quote it: the command line doubles it.
  std::string quoted = folder.empty() || folder.back() != '\\' ? folder : folder + "\\";
  process_.emplace(driver::Process::Start(
      BinDir() + "install_lock_holder.exe",
      "\"" + quoted + "\" " + (kind == Kind::Exclusive ? "exclusive" : "shared") + " \"" + report + "\""));
  // Bounded only so that a holder that never answers fails the test instead of hanging it.
  for (int wait = 0; wait < 3000 && !FileExists(report); ++wait) {
    if (!process_->Running() && !FileExists(report)) break;
    ::Sleep(20);
  }
  if (FileExists(report)) {
    got_ = ReadFile(report);
  } else {
    ADD_FAILURE() << "the lock holder said nothing for " << folder;
  }
}

LockHolder::~LockHolder() { Kill(); }

void LockHolder::Kill() {
  process_->Kill();
  EXPECT_FALSE(process_->Running()) << "the lock holder outlived its kill";
}

}  // namespace testenv
