// Uninstall.exe end to end beside a second process that holds the install folder's lock as a
// Setup running on another workstation would (tests/common/LockHolder.h).
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <memory>

#include "kit/KitFiles.h"
#include "tests/common/FolderLink.h"
#include "tests/common/LockHolder.h"
#include "tests/uninstall/InstalledApp.h"
#include "winlib/Owner.h"

using testenv::FileExists;
using testenv::FolderExists;
using testenv::LockHolder;
using uninstall_test::Answer;
using uninstall_test::Finish;
using uninstall_test::InstalledApp;
using uninstall_test::KeyExists;
using uninstall_test::kYesNo;
using uninstall_test::Question;

namespace {

// Every file below Folder with its content, by its path below Folder; folders end with "\".
void AddTree(const std::string& folder, const std::string& below,
             std::map<std::string, std::string>& tree) {
  WIN32_FIND_DATAA data;
  winlib::FindHandle find(::FindFirstFileA((folder + "\\*").c_str(), &data));
  if (!find) return;
  do {
    std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      tree[below + name + "\\"] = "";
      AddTree(folder + "\\" + name, below + name + "\\", tree);
    } else {
      tree[below + name] = testenv::ReadFile(folder + "\\" + name);
    }
  } while (::FindNextFileA(find.get(), &data));
}

std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> tree;
  AddTree(folder, "", tree);
  return tree;
}

// While a Setup elsewhere holds the folder, the uninstaller asks nothing about it and keeps
// every file, and its box says why and what to do; the registry and the program group, this
// workstation's own, go as always. Once that Setup has gone (killed, its lock with it), running
// the uninstaller in the folder again removes all of it, the lock file it left included.
TEST(InstallRunningTest, AnInstallationElsewhereKeepsTheFolderUntilItHasGone) {
  InstalledApp app;
  app.Install();
  auto installation = std::make_unique<LockHolder>(app.appDir, LockHolder::Kind::Shared);
  ASSERT_EQ(installation->Got(), "held");
  const std::map<std::string, std::string> before = Tree(app.appDir);
  ASSERT_EQ(before.count(kit::kInstallLock), 1u);

  EXPECT_EQ(app.Start().WaitExit(), 0u);
  Answer("Uninstall",
         "The folder " + app.appDir + " was left in place: " + app.appName +
             " is being installed on another workstation. Run Uninstall.Exe in that folder again "
             "when the installation has finished.",
         {"OK"}, "OK", "uninstall-installation-running");
  Finish(app.appName);
  std::map<std::string, std::string> after = Tree(app.appDir);
  after.erase("setup.cfg");  // relay mode records AppPath in it
  std::map<std::string, std::string> expected = before;
  expected.erase("setup.cfg");
  EXPECT_EQ(after, expected);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, app.EntryKey()));
  EXPECT_FALSE(FolderExists(app.Group()));
  EXPECT_TRUE(FileExists(app.outsideFile));

  installation->Kill();
  EXPECT_EQ(app.Start().WaitExit(), 0u);
  Answer("Uninstall", Question(app.appDir), kYesNo, "Yes");
  Finish(app.appName);
  EXPECT_FALSE(FolderExists(app.appDir)) << testing::PrintToString(Tree(app.appDir));
  EXPECT_TRUE(FileExists(app.outsideFile));
}

// The removal holds the folder from its question on, so no Setup can start in it meanwhile;
// after a No, which removes only the listed targets, the folder is free again.
TEST(InstallRunningTest, TheRemovalHoldsTheFolderFromItsQuestionOn) {
  InstalledApp app;
  app.Install();
  EXPECT_EQ(app.Start().WaitExit(), 0u);
  driver::Window question = driver::Window::WaitFor("Uninstall");
  ASSERT_TRUE(question);
  EXPECT_EQ(LockHolder(app.appDir, LockHolder::Kind::Shared).Got(), "busy");
  question.Click("No");
  EXPECT_TRUE(question.WaitGone());
  Finish(app.appName);
  EXPECT_EQ(LockHolder(app.appDir, LockHolder::Kind::Shared).Got(), "held");
  EXPECT_TRUE(FileExists(app.appDir + "\\Keep.exe"));
}

// A lock file that is a link (here to a file outside the install folder) cannot be held as
// the folder's own, so no one could tell whether an installation runs: the folder is left in
// place, saying why, and what the link leads to stays.
TEST(InstallRunningTest, ALockFileThatIsALinkKeepsTheFolder) {
  InstalledApp app;
  app.Install();
  const std::string lockFile = app.appDir + "\\" + kit::kInstallLock;
  auto link = std::make_unique<testenv::FolderLink>(lockFile, app.outsideFile);
  const std::map<std::string, std::string> before = Tree(app.appDir);

  EXPECT_EQ(app.Start().WaitExit(), 0u);
  Answer("Uninstall",
         "The folder " + app.appDir +
             " was left in place: whether it is being installed on another workstation cannot "
             "be told: " + lockFile + " is a link or a folder, not a file of its own.",
         {"OK"}, "OK");
  Finish(app.appName);
  std::map<std::string, std::string> after = Tree(app.appDir);
  EXPECT_EQ(after.size(), before.size());
  EXPECT_EQ(after.count("Books.exe"), 1u);
  EXPECT_EQ(testenv::ReadFile(app.outsideFile), "not the application's");
  link.reset();
}

}  // namespace
