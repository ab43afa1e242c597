// The install folder's lock between processes under Wine, with a second process holding it as
// a running Setup or a removal would: who may hold it beside whom, that it goes with a killed
// holder while its file stays and blocks nothing, a folder reached as a share, and names that
// are not the lock file itself, with canaries outside the folder behind them.
#include "winlib/FolderLock.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "kit/KitFiles.h"
#include "tests/common/FolderLink.h"
#include "tests/common/LockHolder.h"
#include "tests/common/TestEnv.h"
#include "tests/common/WineShare.h"
#include "winlib/Wide.h"

using testenv::FileExists;
using testenv::FolderExists;
using testenv::LockHolder;
using winlib::FolderLock;

namespace {

FolderLock Take(const std::string& folder, FolderLock::Kind kind) {
  return FolderLock::Take(winlib::ToWide(folder), winlib::ToWide(kit::kInstallLock), kind);
}

const char* Named(FolderLock::State state) {
  switch (state) {
    case FolderLock::State::Held: return "held";
    case FolderLock::State::Busy: return "busy";
    case FolderLock::State::NoFolder: return "nofolder";
    case FolderLock::State::Failed: return "failed";
  }
  return "?";
}

TEST(FolderLockTest, InstallationsShareTheLockAndARemovalHoldsItAlone) {
  struct Case {
    const char* name;
    LockHolder::Kind holder;
    FolderLock::Kind taken;
    FolderLock::State expected;
  };
  const Case cases[] = {
      {"installation beside an installation", LockHolder::Kind::Shared, FolderLock::Kind::Shared,
       FolderLock::State::Held},
      {"removal while an installation runs", LockHolder::Kind::Shared, FolderLock::Kind::Exclusive,
       FolderLock::State::Busy},
      {"installation while a removal runs", LockHolder::Kind::Exclusive, FolderLock::Kind::Shared,
       FolderLock::State::Busy},
      {"removal while a removal runs", LockHolder::Kind::Exclusive, FolderLock::Kind::Exclusive,
       FolderLock::State::Busy},
  };
  testenv::WineShare share;
  for (const Case& c : cases) {
    // The same folder by a drive path and as a network share, as workstations reach a server.
    testenv::TempDir local("lock");
    for (const std::string& folder : {local.Path(), share / testenv::UniqueName("lock")}) {
      SCOPED_TRACE(std::string(c.name) + " in " + folder);
      testenv::MakeFolders(folder);
      LockHolder holder(folder, c.holder);
      ASSERT_EQ(holder.Got(), "held");
      FolderLock lock = Take(folder, c.taken);
      EXPECT_STREQ(Named(lock.state()), Named(c.expected)) << lock.Problem();
      lock.Release();

      // Killed, the holder's lock goes with it; its file stays and holds no one up.
      holder.Kill();
      EXPECT_TRUE(FileExists(folder + "\\" + kit::kInstallLock));
      EXPECT_STREQ(Named(Take(folder, FolderLock::Kind::Exclusive).state()), "held");
    }
  }
}

TEST(FolderLockTest, AFolderThatIsNotThereIsNotMade) {
  testenv::TempDir root("lock");
  FolderLock lock = Take(root / "Gone", FolderLock::Kind::Shared);
  EXPECT_STREQ(Named(lock.state()), "nofolder");
  EXPECT_FALSE(FolderExists(root / "Gone"));
}

// A link at the lock file's name, whether it leads to a file outside the folder or to where
// none is yet, or a folder of that name: the lock is refused, and nothing behind the link is
// opened for writing, made or changed.
TEST(FolderLockTest, ANameThatIsNotTheFileItselfIsRefusedAndNothingBehindItChanges) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<testenv::FolderLink>(const std::string& at,
                                                       const std::string& canary)>
        put;
    bool canaryThere;  // after the case has been put in place
  };
  const Case cases[] = {
      {"a link to a file outside",
       [](const std::string& at, const std::string& canary) {
         return std::make_unique<testenv::FolderLink>(at, canary);
       },
       true},
      {"a link that leads where nothing is",
       [](const std::string& at, const std::string& canary) {
         auto link = std::make_unique<testenv::FolderLink>(at, canary);
         ::DeleteFileA(canary.c_str());
         return link;
       },
       false},
      {"a folder of that name",
       [](const std::string& at, const std::string&) {
         testenv::MakeFolders(at);
         return std::unique_ptr<testenv::FolderLink>();
       },
       true},
  };
  for (const Case& c : cases) {
    for (FolderLock::Kind kind : {FolderLock::Kind::Shared, FolderLock::Kind::Exclusive}) {
      SCOPED_TRACE(std::string(c.name) + (kind == FolderLock::Kind::Shared ? ", shared" : ", exclusive"));
      testenv::TempDir root("lock");
      std::string folder = root / "App";
      std::string canary = root / "canary.txt";
      std::string at = folder + "\\" + kit::kInstallLock;
      testenv::MakeFolders(folder);
      testenv::WriteFile(canary, "not the lock's");
      std::unique_ptr<testenv::FolderLink> link = c.put(at, canary);

      FolderLock lock = Take(folder, kind);
      EXPECT_STREQ(Named(lock.state()), "failed");
      EXPECT_EQ(lock.Problem(), at + " is a link or a folder, not a file of its own.");
      EXPECT_EQ(FileExists(canary), c.canaryThere);
      if (c.canaryThere) {
        EXPECT_EQ(testenv::ReadFile(canary), "not the lock's");
      }
      lock.Release();
      link.reset();
    }
  }
}

}  // namespace
