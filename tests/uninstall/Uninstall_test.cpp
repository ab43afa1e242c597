// Uninstall.exe end to end under Wine: the test installs an application of its own, starts
// the uninstaller in the install folder as a user would, answers its boxes and then looks at
// the disk and the registry.
#include <gtest/gtest.h>

#include <functional>

#include "tests/uninstall/InstalledApp.h"

using testenv::FileExists;
using testenv::FolderExists;
using uninstall_test::Answer;
using uninstall_test::InstalledApp;
using uninstall_test::KeyExists;
using uninstall_test::ProfileString;
using uninstall_test::ValueExists;
using Buttons = std::vector<std::string>;

namespace {

const Buttons kYesNo = {"Yes", "No"};
const Buttons kOkCancel = {"OK", "Cancel"};

std::string Question(const std::string& appPath) {
  return "Do you wish to completely uninstall the application in " + appPath +
         " including any user-created data?";
}

// Answers the closing box and checks that the removal run then ends normally.
void Finish(const std::string& appName, const std::string& screenshot = "") {
  driver::Process removal =
      Answer("Finished", appName + " has been Uninstalled.", kOkCancel, "OK", screenshot);
  EXPECT_EQ(removal.WaitExit(), 0u) << "exit code of the removal run";
}

// What survives in any run: everything outside the install folder but the application's own
// registry value, entry and program group.
void ExpectNothingElseTouched(const InstalledApp& app) {
  EXPECT_TRUE(FileExists(app.outsideFile));
  EXPECT_TRUE(FileExists(app.Neighbour() + "\\Other.lnk")) << "another program group";
  EXPECT_TRUE(FolderExists(app.programs)) << "the Programs folder";
  EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, app.dataKey, "Other"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
}

void ExpectRegistryAndGroupRemoved(const InstalledApp& app) {
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, app.EntryKey())) << "uninstall entry";
  EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, app.dataKey, "DataDir")) << "[UnRegistry] value";
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, app.dataKey)) << "the value's key stays";
  EXPECT_FALSE(FolderExists(app.Group())) << "program group";
}

// After a No (or no question): only the [Icons] targets with a name are gone.
void ExpectOnlyListedTargetsDeleted(const InstalledApp& app) {
  EXPECT_FALSE(FileExists(app.appDir + "\\Books.exe"));
  EXPECT_FALSE(FileExists(app.appDir + "\\Bin\\Tool.exe"));
  EXPECT_TRUE(FolderExists(app.appDir + "\\Bin"));
  EXPECT_TRUE(FileExists(app.appDir + "\\Keep.exe")) << "entry without a name";
  EXPECT_TRUE(FileExists(app.appDir + "\\Data\\notes.txt"));
  EXPECT_TRUE(FileExists(app.appDir + "\\Uninstall.exe"));
  EXPECT_TRUE(FileExists(app.appDir + "\\setup.cfg"));
}

class UninstallTest : public ::testing::Test {
 protected:
  InstalledApp app;
};

TEST(UninstallRunTest, YesRemovesEverythingWhateverTheTemporaryFolder) {
  struct Case {
    const char* name;
    const char* temp;
  };
  for (const Case& c : {Case{"plain", "tmp"}, Case{"blanks", "Temp With Blanks"}}) {
    SCOPED_TRACE(c.name);
    InstalledApp app;
    app.tempDir = app.root / c.temp;
    app.Install();
    EXPECT_EQ(app.Start().WaitExit(), 0u) << "exit code of the relay run";

    Answer("Uninstall", Question(app.appDir), kYesNo, "Yes",
           std::string("uninstall_question_") + c.name);
    // The closing box comes after the deletions.
    Finish(app.appName, std::string("uninstall_finished_") + c.name);
    EXPECT_FALSE(FolderExists(app.appDir));
    ExpectRegistryAndGroupRemoved(app);
    ExpectNothingElseTouched(app);

    std::vector<std::string> relay = app.RelayFolders();
    ASSERT_EQ(relay.size(), 1u) << "one folder of its own in the temporary folder";
    EXPECT_TRUE(FileExists(relay[0] + "\\uninstall.exe"));
    EXPECT_EQ(ProfileString(relay[0] + "\\uninstall.cfg", "Settings", "AppPath"), app.appDir);
    EXPECT_EQ(ProfileString(relay[0] + "\\uninstall.cfg", "Settings", "ZipName"), "app.zip")
        << "the rest of setup.cfg travels along";
  }
}

TEST_F(UninstallTest, NoRemovesOnlyTheListedTargets) {
  app.Install();
  EXPECT_EQ(app.Start().WaitExit(), 0u);
  Answer("Uninstall", Question(app.appDir), kYesNo, "No");
  Finish(app.appName);
  ExpectRegistryAndGroupRemoved(app);
  ExpectOnlyListedTargetsDeleted(app);
  EXPECT_EQ(ProfileString(app.appDir + "\\setup.cfg", "Settings", "AppPath"), app.appDir);
  EXPECT_EQ(ProfileString(app.appDir + "\\setup.cfg", "Settings", "AppName"), app.appName);
  ExpectNothingElseTouched(app);
}

TEST_F(UninstallTest, SecondRunOfTheTemporaryCopyAsksAgainAndPassesOverWhatIsGone) {
  app.Install();
  EXPECT_EQ(app.Start().WaitExit(), 0u);
  Answer("Uninstall", Question(app.appDir), kYesNo, "Yes");
  Finish(app.appName);
  std::vector<std::string> relay = app.RelayFolders();
  ASSERT_EQ(relay.size(), 1u);

  // The copy finds uninstall.cfg beside itself, so it runs removal mode itself and copies
  // nothing.
  driver::Process again = app.StartIn(relay[0], "uninstall.exe");
  Answer("Uninstall", Question(app.appDir), kYesNo, "Yes");
  Finish(app.appName);
  EXPECT_EQ(again.WaitExit(), 0u);
  EXPECT_EQ(app.RelayFolders(), relay);
  ExpectNothingElseTouched(app);
}

TEST_F(UninstallTest, EmptyAppPathAsksNothingAndDeletesNothingInTheInstallFolder) {
  // AppPath is only ever empty in a copy whose uninstall.cfg was made by hand.
  app.Install();
  std::string copy = app.root / "copy";
  testenv::MakeFolders(copy);
  ASSERT_TRUE(::CopyFileA((app.appDir + "\\Uninstall.exe").c_str(),
                          (copy + "\\uninstall.exe").c_str(), FALSE));
  testenv::WriteFile(copy + "\\uninstall.cfg", app.Config());

  driver::Process removal = app.StartIn(copy, "uninstall.exe");
  Finish(app.appName);
  EXPECT_FALSE(driver::Window::Find("Uninstall")) << "no question without AppPath";
  EXPECT_EQ(removal.WaitExit(), 0u);
  ExpectRegistryAndGroupRemoved(app);
  EXPECT_TRUE(FileExists(app.appDir + "\\Books.exe"));
  EXPECT_TRUE(FileExists(app.appDir + "\\Bin\\Tool.exe"));
  ExpectNothingElseTouched(app);
}

TEST_F(UninstallTest, EmptyAppNameKeepsEntryAndGroup) {
  app.cfgAppName = "";
  app.Install();
  EXPECT_EQ(app.Start().WaitExit(), 0u);
  Answer("Uninstall", Question(app.appDir), kYesNo, "Yes");
  Finish("", "uninstall_finished_empty_appname");
  EXPECT_FALSE(FolderExists(app.appDir));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, app.EntryKey()));
  EXPECT_TRUE(FileExists(app.Group() + "\\Books.lnk"));
  EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, app.dataKey, "DataDir"));
  ExpectNothingElseTouched(app);
}

TEST_F(UninstallTest, BothConfigurationFilesRunRemovalAndLeaveSetupCfgAlone) {
  app.Install();
  // Letter case does not matter for the file's name.
  std::string uninstallCfg = app.appDir + "\\UNINSTALL.CFG";
  testenv::WriteFile(uninstallCfg, app.Config());
  ::WritePrivateProfileStringA("Settings", "AppPath", app.appDir.c_str(), uninstallCfg.c_str());
  ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, uninstallCfg.c_str());
  std::string setupBefore = testenv::ReadFile(app.appDir + "\\setup.cfg");

  driver::Process removal = app.Start();
  Answer("Uninstall", Question(app.appDir), kYesNo, "No");
  Finish(app.appName);
  EXPECT_EQ(removal.WaitExit(), 0u);
  EXPECT_TRUE(app.RelayFolders().empty()) << "no relay";
  EXPECT_EQ(testenv::ReadFile(app.appDir + "\\setup.cfg"), setupBefore);
  ExpectRegistryAndGroupRemoved(app);
  ExpectOnlyListedTargetsDeleted(app);
}

TEST_F(UninstallTest, FolderNamedUninstallCfgDoesNotCount) {
  app.Install();
  testenv::MakeFolders(app.appDir + "\\uninstall.cfg");
  EXPECT_EQ(app.Start().WaitExit(), 0u);
  Answer("Uninstall", Question(app.appDir), kYesNo, "No");
  Finish(app.appName);
  EXPECT_EQ(app.RelayFolders().size(), 1u) << "relay mode ran";
  EXPECT_EQ(ProfileString(app.appDir + "\\setup.cfg", "Settings", "AppPath"), app.appDir);
}

TEST_F(UninstallTest, NoConfigurationSaysTheFileMayBeDeleted) {
  std::string folder = app.root / "bare";
  testenv::MakeFolders(folder + "\\setup.Cfg");  // a folder of that name counts for nothing
  ASSERT_TRUE(::CopyFileA((testenv::BinDir() + "Uninstall.exe").c_str(),
                          (folder + "\\Uninstall.exe").c_str(), FALSE));
  driver::Process process = app.StartIn(folder, "Uninstall.exe");
  Answer("OK To Delete", "This file may be deleted", {"OK"}, "OK");
  EXPECT_EQ(process.WaitExit(), 0u);
  EXPECT_TRUE(uninstall_test::SubFolders(app.tempDir).empty());
}

TEST_F(UninstallTest, SetupCfgThatCannotBeWrittenEndsWithTheErrorAndCopiesNothing) {
  app.Install();
  // As root under Wine the read-only attribute does not stop a write, so the test holds the
  // file open without sharing: the profile function cannot open it either.
  std::string setupCfg = app.appDir + "\\setup.cfg";
  HANDLE lock = ::CreateFileA(setupCfg.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  driver::Process relay = app.Start();
  Answer("Application Error", "Unable to write to " + app.appDir + "\\setup.Cfg", {"OK"}, "OK",
         "uninstall_unable_to_write");
  EXPECT_EQ(relay.WaitExit(), 1u);
  ::CloseHandle(lock);
  EXPECT_TRUE(app.RelayFolders().empty()) << "nothing copied";
  EXPECT_FALSE(driver::Window::Find("Uninstall", driver::milliseconds{500})) << "nothing started";
  EXPECT_EQ(ProfileString(setupCfg, "Settings", "AppPath"), "");
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, app.EntryKey()));
}

TEST_F(UninstallTest, MissingTemporaryFolderEndsWithTheErrorAfterRecordingAppPath) {
  app.Install();
  app.tempDir = app.root / "no such folder";
  driver::Process relay = app.Start();
  driver::Window box = driver::Window::WaitFor("Application Error");
  ASSERT_TRUE(box);
  EXPECT_EQ(box.MessageText().rfind("CreateDirectoryA(" + app.tempDir + "\\uninst-", 0), 0u)
      << box.MessageText();
  box.Click("OK");
  EXPECT_EQ(relay.WaitExit(), 1u);
  EXPECT_EQ(ProfileString(app.appDir + "\\setup.cfg", "Settings", "AppPath"), app.appDir);
  EXPECT_FALSE(FolderExists(app.tempDir));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, app.EntryKey()));
}

TEST_F(UninstallTest, ProgramsValueOfTheWrongTypeEndsTheRemovalRunWithTheError) {
  app.Install();
  app.programsValue.SetNumber(7);
  EXPECT_EQ(app.Start().WaitExit(), 0u);
  driver::Process removal =
      Answer("Application Error", "Invalid data type for 'Programs'", {"OK"}, "OK");
  EXPECT_EQ(removal.WaitExit(), 1u);
  EXPECT_FALSE(driver::Window::Find("Uninstall", driver::milliseconds{500}));
  EXPECT_FALSE(driver::Window::Find("Finished", driver::milliseconds{0}));
  // The steps before the program group have run, the later ones have not.
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, app.EntryKey()));
  EXPECT_TRUE(FileExists(app.Group() + "\\Books.lnk"));
  EXPECT_TRUE(FileExists(app.appDir + "\\Books.exe"));
}

// Each guard refusing, in a run that is otherwise a normal one answered with No where a
// question comes. Prepare changes the installation before Install; Check looks at what the
// guard must have kept.
struct GuardCase {
  const char* name;
  bool question;
  std::function<void(InstalledApp&)> prepare;
  std::function<void(const InstalledApp&)> check;
};

TEST(UninstallGuardTest, EachGuardKeepsWhatIsNotTheApplicationsOwn) {
  const GuardCase cases[] = {
      {"install folder holds the temporary folder", false,
       [](InstalledApp& a) { a.tempDir = a.appDir + "\\tmp"; },
       [](const InstalledApp& a) { ExpectOnlyListedTargetsDeleted(a); }},
      {"install folder holds the Programs folder", false,
       [](InstalledApp& a) { a.programs = a.appDir + "\\Start Menu"; },
       [](const InstalledApp& a) {
         ExpectOnlyListedTargetsDeleted(a);
         EXPECT_FALSE(FolderExists(a.Group())) << "the group itself may go";
       }},
      {"AppName is ..", true, [](InstalledApp& a) { a.cfgAppName = ".."; },
       [](const InstalledApp& a) {
         EXPECT_TRUE(FileExists(a.Group() + "\\Books.lnk"));
         EXPECT_TRUE(FolderExists(a.root.Path()));
       }},
      {"AppName of dots", true, [](InstalledApp& a) { a.cfgAppName = "..."; },
       [](const InstalledApp& a) { EXPECT_TRUE(FileExists(a.Group() + "\\Books.lnk")); }},
      {"AppName with a backslash", true,
       [](InstalledApp& a) {
         a.cfgAppName = a.appName + "\\Sub";
         testenv::MakeFolders(a.Group() + "\\Sub");
         uninstall_test::SetValue(HKEY_LOCAL_MACHINE, a.EntryKey() + "\\Sub", "Kept", "1");
       },
       [](const InstalledApp& a) {
         EXPECT_TRUE(FolderExists(a.Group() + "\\Sub"));
         EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, a.EntryKey() + "\\Sub"));
       }},
      {"Programs value empty", true,
       [](InstalledApp& a) {
         a.programs = "";
         // With no Programs folder the group would be \AppName at the root of the drive.
         testenv::MakeFolders("C:\\" + a.appName);
       },
       [](const InstalledApp& a) {
         EXPECT_TRUE(FolderExists("C:\\" + a.appName));
         testenv::RemoveTree("C:\\" + a.appName);
       }},
      {"[Icons] target outside the install folder", true,
       [](InstalledApp& a) {
         a.icons.push_back("..\\outside.txt=Outside");
         a.icons.push_back("Bin\\..\\..\\outside.txt=Again");
       },
       [](const InstalledApp& a) { ExpectOnlyListedTargetsDeleted(a); }},
      {"RootKey in other letter case", true, [](InstalledApp& a) { a.rootKey = "hkey_current_user"; },
       [](const InstalledApp& a) {
         EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, a.dataKey, "DataDir"));
       }},
  };
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.name);
    InstalledApp app;
    c.prepare(app);
    app.Install();
    EXPECT_EQ(app.Start().WaitExit(), 0u);
    if (c.question) Answer("Uninstall", Question(app.appDir), kYesNo, "No");
    std::string closing = app.cfgAppName + " has been Uninstalled.";
    driver::Process removal = Answer("Finished", closing, kOkCancel, "OK");
    EXPECT_EQ(removal.WaitExit(), 0u);
    if (!c.question) {
      EXPECT_FALSE(driver::Window::Find("Uninstall"));
    }
    EXPECT_TRUE(FolderExists(app.appDir));
    if (!app.programs.empty()) ExpectNothingElseTouched(app);
    c.check(app);
  }
}

}  // namespace
