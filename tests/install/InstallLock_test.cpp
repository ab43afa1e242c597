// Setup.exe end to end beside a second process that holds the install folder's lock as a
// removal or Setup on another workstation would (tests/common/LockHolder.h).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "tests/common/LockHolder.h"
#include "tests/install/InstallKit.h"
#include "windriver/Inspect.h"

using installtest::AnswerMessages;
using installtest::Confirm;
using installtest::InstallAll;
using installtest::InstallKit;
using installtest::kComplete;
using installtest::TypeAndPressOk;
using testenv::LockHolder;
using Texts = std::vector<std::string>;

namespace {

// While a removal holds the folder, OK is refused in a "Setup" box before anything is written,
// the window stays for another try, and ended so Setup says it was refused. Once the removal
// has gone, its lock with it, the next Setup installs.
TEST(InstallLockTest, SetupRefusesWhileARemovalHoldsTheFolder) {
  InstallKit kit;
  kit.Write();
  const std::map<std::string, std::string> earlier = {
      {"Books.exe", "an earlier installation's"}, {"setup.cfg", "an earlier installation's"}};
  testenv::MakeFolders(kit.installDir);
  for (const auto& [file, content] : earlier) testenv::WriteFile(kit.Dir() + file, content);
  auto removal = std::make_unique<LockHolder>(kit.installDir, LockHolder::Kind::Exclusive);
  ASSERT_EQ(removal->Got(), "held");
  const std::set<std::string> listed = driver::FolderContents(kit.installDir);

  driver::Process setup = kit.Start();
  driver::Window form = kit.Form(setup);
  ASSERT_TRUE(form);
  TypeAndPressOk(form, kit.installDir);
  Confirm(setup, "OK");
  EXPECT_EQ(AnswerMessages(setup, "install-lock-removal-running"),
            Texts{kit.appName + " is being uninstalled from " + kit.Dir() +
                  " on another workstation. Install it again when the uninstallation has finished."});
  EXPECT_TRUE(setup.Running());
  EXPECT_TRUE(form.Visible());
  EXPECT_EQ(driver::FolderContents(kit.installDir), listed);
  for (const auto& [file, content] : earlier) EXPECT_EQ(testenv::ReadFile(kit.Dir() + file), content);
  EXPECT_FALSE(testenv::FolderExists(kit.Group()));
  form.Click("Cancel");
  EXPECT_EQ(setup.WaitExit(), 3u) << "refused";

  removal->Kill();
  DWORD code = 1;
  EXPECT_EQ(InstallAll(kit, "", &code), Texts{"3" + kComplete});
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(testenv::ReadFile(kit.Dir() + "Books.exe"), "books program");
}

// A Setup halted in the middle of its passes (here by the box of a pass whose archive is
// missing) holds the folder: a removal cannot have it until the run is over.
TEST(InstallLockTest, ARunningSetupHoldsTheFolderUntilItsRunIsOver) {
  InstallKit kit;
  kit.dontReplace = "Missing.zip";
  kit.Write();
  driver::Process setup = kit.Start();
  driver::Window form = kit.Form(setup);
  ASSERT_TRUE(form);
  TypeAndPressOk(form, kit.installDir);
  Confirm(setup, "OK");
  // The completion is said only once every pass has run: the first box is the missing archive's.
  driver::Window box = driver::Window::WaitFor("Setup", driver::kDefaultWait, setup.Id());
  ASSERT_TRUE(box);
  EXPECT_EQ(box.MessageText(), "Error - no zip file specified!");
  EXPECT_EQ(LockHolder(kit.installDir, LockHolder::Kind::Exclusive).Got(), "busy");
  EXPECT_EQ(LockHolder(kit.installDir, LockHolder::Kind::Shared).Got(), "held")
      << "another installation may run beside it";
  box.Click("OK");
  EXPECT_TRUE(box.WaitGone());
  // The run stops part way and gives the lock up as it returns, with the window left open: the
  // lock comes free while Setup still runs. (Bounded only so that a lock never given up fails.)
  std::string removalGot;
  for (int tries = 0; tries < 100 && removalGot != "held"; ++tries) {
    removalGot = LockHolder(kit.installDir, LockHolder::Kind::Exclusive).Got();
  }
  EXPECT_EQ(removalGot, "held");
  EXPECT_TRUE(setup.Running());
  EXPECT_TRUE(form.Visible()) << "stopped part way";
  form.Click("Cancel");
  EXPECT_EQ(setup.WaitExit(), 4u);
}

}  // namespace
