// Uninstall.exe end to end under Wine: the test installs an application of its own, starts
// the uninstaller in the install folder as a user would, answers its boxes and then looks at
// the disk and the registry.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pathtext/PathText.h"
#include "winlib/Error.h"
#include "winlib/Owner.h"
#include "winlib/Wide.h"

#include "tests/common/FolderLink.h"
#include "tests/uninstall/InstalledApp.h"

using testenv::FileExists;
using testenv::FolderExists;
using uninstall_test::Answer;
using uninstall_test::Finish;
using uninstall_test::InstalledApp;
using uninstall_test::kOkCancel;
using uninstall_test::kYesNo;
using uninstall_test::Question;
using uninstall_test::KeyExists;
using uninstall_test::ProfileString;
using uninstall_test::ValueExists;
using Buttons = std::vector<std::string>;

namespace {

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

// The archive engine makes an install tree below folder handles, so it can go past the 260
// characters of a plain path. The removal takes it all the same: the whole folder after Yes,
// a listed target at that depth after No, where it once kept the folder at that depth as "a
// link"; and an AppPath that deep itself.
TEST(UninstallRunTest, AnInstallTreeDeeperThanAPlainPathIsRemoved) {
  std::vector<std::string> parts = {"Deep"};
  for (int level = 0; level < 5; ++level) parts.push_back(std::string(60, 'd'));
  std::string below;
  for (const std::string& part : parts) below += (below.empty() ? "" : "\\") + part;
  struct Case {
    const char* name;
    const char* answer;
    bool deepAppPath;  // AppPath is the deepest folder itself
  };
  for (const Case& c : {Case{"Yes", "Yes", false}, Case{"No", "No", false},
                        Case{"an AppPath as deep, Yes", "Yes", true}}) {
    SCOPED_TRACE(c.name);
    InstalledApp app;
    app.icons.push_back(below + "\\file.txt=Deep");
    app.Install();
    std::wstring deep = L"\\\\?\\" + winlib::ToWide(app.appDir);
    for (const std::string& part : parts) {
      deep += L"\\" + winlib::ToWide(part);
      ASSERT_TRUE(::CreateDirectoryW(deep.c_str(), nullptr));
    }
    for (const wchar_t* name : {L"file.txt", L"other.txt"}) {
      winlib::FileHandle file(::CreateFileW((deep + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
      ASSERT_TRUE(file);
    }
    ASSERT_GT(deep.size(), 300u);

    const std::string appPath = c.deepAppPath ? app.appDir + "\\" + below : app.appDir;
    std::optional<driver::Process> removal;  // the removal run, when started directly
    if (c.deepAppPath) {
      removal.emplace(app.StartRemoval(appPath));
    } else {
      EXPECT_EQ(app.Start().WaitExit(), 0u);
    }
    Answer("Uninstall", Question(appPath), kYesNo, c.answer);
    Finish(app.appName);
    ExpectRegistryAndGroupRemoved(app);
    if (c.deepAppPath) {
      EXPECT_EQ(::GetFileAttributesW(deep.c_str()), INVALID_FILE_ATTRIBUTES);
      EXPECT_TRUE(FileExists(app.appDir + "\\Keep.exe")) << "beside AppPath";
    } else if (std::string(c.answer) == "Yes") {
      EXPECT_FALSE(FolderExists(app.appDir));
    } else {
      ExpectOnlyListedTargetsDeleted(app);
      EXPECT_EQ(::GetFileAttributesW((deep + L"\\file.txt").c_str()), INVALID_FILE_ATTRIBUTES);
      EXPECT_NE(::GetFileAttributesW((deep + L"\\other.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    }
    ExpectNothingElseTouched(app);
  }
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

// A setup.cfg held open without sharing by another program cannot be read or replaced; a
// read-only one is refused as Windows refuses to write it (Wine run as root would write it).
TEST(UninstallSetupCfgTest, SetupCfgThatCannotBeWrittenEndsWithTheErrorAndCopiesNothing) {
  struct Case {
    const char* name;
    std::function<std::function<void()>(const std::string& setupCfg)> block;  // returns the release
    const char* screenshot;
  };
  const Case cases[] = {
      {"held open by another program",
       [](const std::string& setupCfg) {
         HANDLE lock = ::CreateFileA(setupCfg.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
         EXPECT_NE(lock, INVALID_HANDLE_VALUE);
         return [lock] { ::CloseHandle(lock); };
       },
       "uninstall_unable_to_write"},
      {"read-only",
       [](const std::string& setupCfg) {
         EXPECT_TRUE(::SetFileAttributesA(setupCfg.c_str(), FILE_ATTRIBUTE_READONLY));
         return [setupCfg] { ::SetFileAttributesA(setupCfg.c_str(), FILE_ATTRIBUTE_NORMAL); };
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstalledApp app;
    app.Install();
    std::string setupCfg = app.appDir + "\\setup.cfg";
    std::function<void()> release = c.block(setupCfg);
    driver::Process relay = app.Start();
    Answer("Application Error", "Unable to write to " + app.appDir + "\\setup.Cfg", {"OK"}, "OK",
           c.screenshot);
    EXPECT_EQ(relay.WaitExit(), 1u);
    release();
    EXPECT_TRUE(app.RelayFolders().empty()) << "nothing copied";
    EXPECT_FALSE(driver::Window::Find("Uninstall", driver::milliseconds{500})) << "nothing started";
    EXPECT_EQ(testenv::ReadFile(setupCfg), app.Config());
    EXPECT_EQ(driver::FolderContents(app.appDir),
              (std::set<std::string>{"Bin", "Books.exe", "Data", "Keep.exe", "Uninstall.exe",
                                     "setup.cfg"}))
        << "no copy of setup.cfg left beside it";
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, app.EntryKey()));
  }
}

TEST_F(UninstallTest, MissingTemporaryFolderEndsWithTheErrorAfterRecordingAppPath) {
  app.Install();
  app.tempDir = app.root / "no such folder";
  driver::Process relay = app.Start();
  driver::Window box = driver::Window::WaitFor("Application Error");
  ASSERT_TRUE(box);
  const std::string lead =
      "The uninstaller could not make its copy in the temporary folder " + app.tempDir +
      ", from which it removes the application, so nothing was removed. Make sure the "
      "temporary folder exists and can be written to, then start the uninstallation again. "
      "The system's reason: CreateDirectoryA(" +
      app.tempDir + "\\uninst-";
  EXPECT_EQ(box.MessageText().rfind(lead, 0), 0u) << box.MessageText();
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

// The box that tells why the install folder stayed, or what of it stayed: caption
// "Uninstall", one OK button, its text beginning with Told.
void ExpectTold(const std::string& told, const std::string& screenshot = "") {
  driver::Window box = driver::Window::WaitFor("Uninstall");
  if (!box) {
    ADD_FAILURE() << "no box saying why the folder stayed";
    return;
  }
  EXPECT_EQ(box.MessageText().substr(0, told.size()), told) << box.MessageText();
  EXPECT_EQ(box.ButtonTexts(), Buttons{"OK"});
  if (!screenshot.empty()) driver::SaveScreenshot(screenshot);
  box.Click("OK");
  EXPECT_TRUE(box.WaitGone());
}

std::string LeftInPlace(const std::string& folder, const std::string& why) {
  return "The folder " + folder + " was left in place: " + why;
}

const char* kKept = "it is, or holds, the folder ";

// Everything but the install folder's own files after a refused AppPath: nothing in it goes.
void ExpectInstallFolderUntouched(const InstalledApp& app) {
  EXPECT_TRUE(FileExists(app.appDir + "\\Books.exe"));
  EXPECT_TRUE(FileExists(app.appDir + "\\Bin\\Tool.exe"));
  EXPECT_TRUE(FileExists(app.appDir + "\\Data\\notes.txt"));
}

// Each guard refusing, in a run that is otherwise a normal one answered with No where a
// question comes. Prepare changes the installation before Install; Check looks at what the
// guard must have kept.
struct GuardCase {
  const char* name;
  bool question;  // without one, the install folder was refused and the box says so
  std::function<void(InstalledApp&)> prepare;
  std::function<void(const InstalledApp&)> check;
  // The start of the box that says why the program group stayed, after the question; none
  // when it may go.
  std::function<std::string(const InstalledApp&)> groupTold = nullptr;
};

TEST(UninstallGuardTest, EachGuardKeepsWhatIsNotTheApplicationsOwn) {
  const GuardCase cases[] = {
      {"install folder holds the temporary folder", false,
       [](InstalledApp& a) { a.tempDir = a.appDir + "\\tmp"; },
       [](const InstalledApp& a) { ExpectInstallFolderUntouched(a); }},
      {"install folder holds the Programs folder", false,
       [](InstalledApp& a) { a.programs = a.appDir + "\\Start Menu"; },
       [](const InstalledApp& a) {
         ExpectInstallFolderUntouched(a);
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
      {"program group holds the temporary folder", true,
       [](InstalledApp& a) { a.tempDir = a.Group() + "\\tmp"; },
       [](const InstalledApp& a) {
         EXPECT_TRUE(FileExists(a.Group() + "\\Books.lnk"));
         EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, a.EntryKey())) << "the entry goes all the same";
       },
       [](const InstalledApp& a) {
         return LeftInPlace(a.Group(), kKept + a.tempDir + ", which Windows or a user keeps.");
       }},
  };
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.name);
    InstalledApp app;
    c.prepare(app);
    app.Install();
    EXPECT_EQ(app.Start().WaitExit(), 0u);
    if (c.question) {
      Answer("Uninstall", Question(app.appDir), kYesNo, "No");
      if (c.groupTold) ExpectTold(c.groupTold(app));
    } else {
      ExpectTold(LeftInPlace(app.appDir, kKept));
    }
    std::string closing = app.cfgAppName + " has been Uninstalled.";
    driver::Process removal = Answer("Finished", closing, kOkCancel, "OK");
    EXPECT_EQ(removal.WaitExit(), 0u);
    EXPECT_TRUE(FolderExists(app.appDir));
    if (!app.programs.empty()) ExpectNothingElseTouched(app);
    c.check(app);
  }
}

// What lies outside the install folder and must survive any configuration: a victim folder
// beside it, another vendor's folder in Program Files, another program group (InstalledApp's
// Neighbour), and files in the Windows folder, Fonts, Downloads and the profile.
class Canaries {
 public:
  explicit Canaries(const InstalledApp& app) : app_(app) {
    std::string tag = testenv::UniqueName("canary");
    char windows[MAX_PATH];
    ::GetWindowsDirectoryA(windows, MAX_PATH);
    victim = app.root / "Victim";
    files_ = {victim + "\\victim.txt",
              "C:\\vic" + tag + "\\victim.txt",
              Folder(CSIDL_PROGRAM_FILES) + "\\Vendor " + tag + "\\vendor.txt",
              std::string(windows) + "\\" + tag + ".txt",
              std::string(windows) + "\\Fonts\\" + tag + ".ttf",
              Downloads() + "\\" + tag + ".txt",
              Folder(CSIDL_PROFILE) + "\\" + tag + ".txt"};
    for (const std::string& file : files_) {
      testenv::MakeFolders(file.substr(0, file.find_last_of('\\')));
      testenv::WriteFile(file, "not the application's");
    }
  }
  ~Canaries() {
    for (const std::string& file : files_) ::DeleteFileA(file.c_str());
    for (size_t i : {1, 2}) testenv::RemoveTree(files_[i].substr(0, files_[i].find_last_of('\\')));
  }

  void ExpectIntact() const {
    for (const std::string& file : files_) EXPECT_TRUE(FileExists(file)) << file;
    EXPECT_TRUE(FileExists(app_.Neighbour() + "\\Other.lnk")) << "another program group";
    EXPECT_TRUE(FileExists(app_.outsideFile));
  }

  // Links made by a row, removed (as links) before the fixture's folders go.
  void Link(const std::string& at, const std::string& to) {
    links_.push_back(std::make_unique<testenv::FolderLink>(at, to));
  }

  // A data drive of the row's own over Folder, with a user's files at its root and in a
  // folder of its own there. Returns the drive ("P:"), or Folder itself when no letter could
  // be made (the test has failed then, and nothing is written at another drive's root).
  std::string Drive(const std::string& folder) {
    testenv::MakeFolders(folder);
    drives_.push_back(std::make_unique<testenv::DriveLink>(folder));
    std::string drive = drives_.back()->Drive();
    if (drive.empty()) return folder;
    for (const std::string& file : {drive + "\\user.txt", drive + "\\Photos\\photo.jpg"}) {
      testenv::MakeFolders(file.substr(0, file.find_last_of('\\')));
      testenv::WriteFile(file, "not the application's");
      files_.push_back(file);
    }
    return drive;
  }

  // A twin of Folder whose name differs from it in letter case alone (the host's folders are
  // case-sensitive under Wine), holding Files as canaries. Returns the twin's path.
  std::string Twin(const std::string& folder, const std::vector<std::string>& files) {
    std::size_t cut = folder.find_last_of('\\') + 1;
    std::string twin = folder.substr(0, cut) + pathtext::AsciiLowered(folder.substr(cut));
    testenv::MakeCaseTwin(twin, true);
    for (const std::string& file : files) {
      std::string path = twin + "\\" + file;
      testenv::MakeFolders(path.substr(0, path.find_last_of('\\')));
      testenv::WriteFile(path, "not the application's");
      files_.push_back(path);
    }
    return twin;
  }

  std::string victim;

 private:
  static std::string Folder(int csidl) {
    char path[MAX_PATH] = "";
    ::SHGetFolderPathA(nullptr, csidl | CSIDL_FLAG_DONT_VERIFY, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
  }
  static std::string Downloads() {
    PWSTR path = nullptr;
    std::string text;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &path))) {
      text = std::string(path, path + wcslen(path));
    }
    ::CoTaskMemFree(path);
    return text;
  }

  const InstalledApp& app_;
  std::vector<std::string> files_;
  std::vector<std::unique_ptr<testenv::FolderLink>> links_;
  std::vector<std::unique_ptr<testenv::DriveLink>> drives_;
};

std::string WindowsFolder() {
  char windows[MAX_PATH];
  ::GetWindowsDirectoryA(windows, MAX_PATH);
  return windows;
}

std::string KnownFolder(int csidl) {
  char path[MAX_PATH] = "";
  ::SHGetFolderPathA(nullptr, csidl | CSIDL_FLAG_DONT_VERIFY, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

// One way in per row. AppPath null: the uninstaller runs from the install folder as a user
// starts it (AppPath is that folder); else a removal run is started with that AppPath as a
// hand-edited uninstall.cfg would give it. Answers: the rows whose folder is offered run once
// per answer; the others have no question and run once. Told: the beginning of the box that
// says why the folder stayed, or empty when none may come. Check: what the row adds to the
// canaries, which every run checks.
struct HostileCase {
  const char* name;
  std::function<void(InstalledApp&, Canaries&)> prepare;
  std::function<std::string(const InstalledApp&)> appPath;
  std::vector<std::string> answers;
  std::function<std::string(const std::string& appPath, const std::string& answer)> told;
  std::function<void(const InstalledApp&, const Canaries&, const std::string& answer)> check;
  // The beginning of the box that says what of the program group stayed, for a row whose
  // install folder goes without a word; none when the group goes whole.
  std::function<std::string(const InstalledApp&)> groupTold = nullptr;
};

const char* kNameRefused = "a name in it holds a wildcard.";

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::vector<HostileCase> HostileCases() {
  auto nothing = [](InstalledApp&, Canaries&) {};
  auto fixed = [](std::string path) { return [path](const InstalledApp&) { return path; }; };
  auto leftInPlace = [](std::string why) {
    return [why](const std::string& appPath, const std::string&) { return LeftInPlace(appPath, why); };
  };
  auto untouched = [](const InstalledApp& a, const Canaries&, const std::string&) {
    ExpectInstallFolderUntouched(a);
  };
  return {
      {"wildcard ? matching Program Files", nothing, fixed("C:\\Program File?"), {},
       leftInPlace(kNameRefused), untouched},
      {"wildcard * matching a victim folder", nothing, fixed("C:\\vic*"), {},
       leftInPlace(kNameRefused), untouched},
      {"AppName * naming every program group", [](InstalledApp& a, Canaries&) { a.cfgAppName = "*"; },
       nullptr, {"Yes", "No"}, nullptr,
       [](const InstalledApp& a, const Canaries&, const std::string& answer) {
         EXPECT_TRUE(FileExists(a.Group() + "\\Books.lnk")) << "no group named *";
         EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, a.EntryKey()));
         if (answer == "Yes") {
           EXPECT_FALSE(FolderExists(a.appDir));
         } else {
           ExpectOnlyListedTargetsDeleted(a);
         }
       }},
      {"link inside the install folder to a victim folder",
       [](InstalledApp& a, Canaries& c) {
         a.Install();
         c.Link(a.appDir + "\\Linked", c.victim);
       },
       nullptr, {"Yes", "No"},
       [](const std::string& appDir, const std::string& answer) {
         return answer == "No" ? std::string()
                               : "The folder " + appDir + " could not be removed completely. 1 item "
                                 "remains; the first is " + appDir + "\\Linked: ";
       },
       [](const InstalledApp& a, const Canaries&, const std::string& answer) {
         if (answer == "Yes") {
           EXPECT_FALSE(FileExists(a.appDir + "\\Books.exe"));
           EXPECT_FALSE(FolderExists(a.appDir + "\\Data"));
           EXPECT_FALSE(FileExists(a.appDir + "\\Uninstall.exe"));
         }
       }},
      {"link inside the install folder to a victim file, also listed in [Icons]",
       [](InstalledApp& a, Canaries& c) {
         a.icons.push_back("Linked.txt=Linked");
         a.Install();
         c.Link(a.appDir + "\\Linked.txt", c.victim + "\\victim.txt");
       },
       nullptr, {"Yes", "No"},
       [](const std::string& appDir, const std::string& answer) {
         return answer == "No" ? std::string()
                               : "The folder " + appDir + " could not be removed completely. 1 item "
                                 "remains; the first is " + appDir + "\\Linked.txt: ";
       },
       [](const InstalledApp& a, const Canaries&, const std::string& answer) {
         if (answer == "No") ExpectOnlyListedTargetsDeleted(a);
       }},
      {"links in the install folder to files of a twin of it in another letter case",
       [](InstalledApp& a, Canaries& c) {
         a.icons.push_back("Bin\\v1.txt=V1");
         a.Install();
         std::string twin = c.Twin(a.appDir, {"v0.txt", "Bin\\v1.txt"});
         c.Link(a.appDir + "\\v0.txt", twin + "\\v0.txt");
         c.Link(a.appDir + "\\Bin\\v1.txt", twin + "\\Bin\\v1.txt");
       },
       nullptr, {"Yes", "No"},
       [](const std::string& appDir, const std::string& answer) {
         // The folder's own files go before its folders are entered.
         return answer == "No" ? std::string()
                               : "The folder " + appDir + " could not be removed completely. 2 items "
                                 "remain; the first is " + appDir + "\\v0.txt: ";
       },
       [](const InstalledApp& a, const Canaries&, const std::string& answer) {
         if (answer == "Yes") {
           EXPECT_FALSE(FileExists(a.appDir + "\\Books.exe"));
           EXPECT_FALSE(FileExists(a.appDir + "\\Bin\\Tool.exe"));
         } else {
           ExpectOnlyListedTargetsDeleted(a);
         }
       }},
      {"AppPath in another letter case than the disk's", nothing,
       [](const InstalledApp& a) { return Upper(a.appDir); }, {"Yes"}, nullptr,
       [](const InstalledApp& a, const Canaries&, const std::string&) {
         EXPECT_FALSE(FolderExists(a.appDir));
       }},
      {"[Icons] targets in another letter case than the disk's",
       [](InstalledApp& a, Canaries&) { a.icons = {"BOOKS.EXE=Books", "bin\\TOOL.exe=Tool", "Keep.exe="}; },
       nullptr, {"No"}, nullptr,
       [](const InstalledApp& a, const Canaries&, const std::string&) {
         ExpectOnlyListedTargetsDeleted(a);
       }},
      {"install folder that is a link",
       [](InstalledApp& a, Canaries& c) { c.Link(a.root / "LinkedApp", c.victim); },
       [](const InstalledApp& a) { return a.root / "LinkedApp"; }, {},
       leftInPlace("it is a link to another place, not a folder of its own."), untouched},
      {"[Icons] target through a link",
       [](InstalledApp& a, Canaries& c) {
         a.icons.push_back("Linked\\victim.txt=Victim");
         a.Install();
         c.Link(a.appDir + "\\Linked", c.victim);
       },
       nullptr, {"No"}, nullptr,
       [](const InstalledApp& a, const Canaries&, const std::string&) {
         ExpectOnlyListedTargetsDeleted(a);
       }},
      {"application installed at the root of a data drive",
       [](InstalledApp& a, Canaries& c) {
         a.appDir = c.Drive(a.root / "DataDrive");
         a.Install();
       },
       nullptr, {},
       [](const std::string& appDir, const std::string&) {
         // Relay mode records a drive's root with its separator.
         return LeftInPlace(appDir + "\\", "it is the root of a drive or a share.");
       },
       untouched},
      // Under Wine the links cannot all be removed as links, so they stay, and the box says
      // the group could not be removed completely.
      {"links inside the program group to a victim folder and a victim file",
       [](InstalledApp& a, Canaries& c) {
         a.Install();
         c.Link(a.Group() + "\\Linked", c.victim);
         c.Link(a.Group() + "\\Linked.lnk", c.victim + "\\victim.txt");
       },
       nullptr, {"No"}, nullptr,
       [](const InstalledApp& a, const Canaries&, const std::string&) {
         EXPECT_FALSE(FileExists(a.Group() + "\\Books.lnk")) << "the group's own shortcut";
         ExpectOnlyListedTargetsDeleted(a);
       },
       [](const InstalledApp& a) {
         return "The folder " + a.Group() + " could not be removed completely. ";
       }},
      {"links in the program group to shortcuts of a twin of it in another letter case",
       [](InstalledApp& a, Canaries& c) {
         a.Install();
         std::string twin = c.Twin(a.Group(), {"Tool.lnk", "Help.lnk"});
         c.Link(a.Group() + "\\Tool.lnk", twin + "\\Tool.lnk");
         c.Link(a.Group() + "\\Help.lnk", twin + "\\Help.lnk");
       },
       nullptr, {"No"}, nullptr,
       [](const InstalledApp& a, const Canaries&, const std::string&) {
         EXPECT_FALSE(FileExists(a.Group() + "\\Books.lnk")) << "the group's own shortcut";
         ExpectOnlyListedTargetsDeleted(a);
       },
       [](const InstalledApp& a) {
         return "The folder " + a.Group() + " could not be removed completely. 2 items remain";
       }},
      {"Fonts", nothing, [](const InstalledApp&) { return WindowsFolder() + "\\Fonts"; }, {},
       leftInPlace(kKept), untouched},
      {"Common Files", nothing,
       [](const InstalledApp&) { return KnownFolder(CSIDL_PROGRAM_FILES_COMMON); }, {},
       leftInPlace(kKept), untouched},
      {"Downloads", nothing,
       [](const InstalledApp&) { return KnownFolder(CSIDL_PROFILE) + "\\Downloads"; }, {},
       leftInPlace(kKept), untouched},
      {"the Windows folder with [Icons] regedit.exe",
       [](InstalledApp& a, Canaries&) { a.icons.push_back("regedit.exe=R"); },
       [](const InstalledApp&) { return WindowsFolder(); }, {}, leftInPlace("it is the Windows folder"),
       [](const InstalledApp& a, const Canaries&, const std::string&) {
         EXPECT_TRUE(FileExists(WindowsFolder() + "\\regedit.exe"));
         ExpectInstallFolderUntouched(a);
       }},
      // Windows drops a trailing dot or blank: these are the kept folders themselves.
      {"Windows folder with a trailing blank", nothing,
       [](const InstalledApp&) { return WindowsFolder() + " \\"; }, {},
       leftInPlace("it is the Windows folder"), untouched},
      {"C:\\windows.", nothing, fixed("C:\\windows."), {}, leftInPlace("it is the Windows folder"),
       untouched},
      {"C:\\Program Files.", nothing, fixed("C:\\Program Files."), {}, leftInPlace(kKept), untouched},
      {"AppName Acme Inc., whose group Windows makes as Acme Inc",
       [](InstalledApp& a, Canaries&) {
         a.appName = "Acme Inc.";
         a.cfgAppName = a.appName;
         a.Install();
       },
       nullptr, {"Yes"}, nullptr,
       [](const InstalledApp& a, const Canaries&, const std::string&) {
         std::string group = a.Group().substr(0, a.Group().size() - 1);
         EXPECT_FALSE(FolderExists(group)) << "the group as Windows made it";
         EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, a.EntryKey()));
         EXPECT_FALSE(FolderExists(a.appDir));
       }},
      {"a file in use stops the removal half way", nothing, nullptr, {"Yes"},
       [](const std::string& appDir, const std::string&) {
         return "The folder " + appDir + " could not be removed completely. 1 item remains; the "
                "first is " + appDir + "\\Data\\notes.txt: " +
                winlib::SystemMessage(ERROR_SHARING_VIOLATION);
       },
       [](const InstalledApp& a, const Canaries&, const std::string&) {
         EXPECT_TRUE(FileExists(a.appDir + "\\Data\\notes.txt"));
         EXPECT_FALSE(FileExists(a.appDir + "\\Books.exe"));
         EXPECT_FALSE(FolderExists(a.appDir + "\\Bin"));
       }},
  };
}

// Wine has no administrative shares (\\localhost\c$\windows does not open), so that way in
// is judged by the identity check on Windows only and has no row here.
TEST(UninstallHostileTest, EachWayInDeletesNothingButTheApplicationsOwn) {
  const std::vector<HostileCase> cases = HostileCases();
  for (size_t row = 0; row < cases.size(); ++row) {
    const HostileCase& c = cases[row];
    std::vector<std::string> answers = c.answers.empty() ? std::vector<std::string>{""} : c.answers;
    for (const std::string& answer : answers) {
      SCOPED_TRACE(std::string(c.name) + (answer.empty() ? "" : ", answered " + answer));
      InstalledApp app;
      Canaries canaries(app);
      c.prepare(app, canaries);
      if (!FolderExists(app.appDir)) app.Install();
      std::string appPath = c.appPath ? c.appPath(app) : app.appDir;
      driver::Process removal = c.appPath ? app.StartRemoval(appPath) : app.Start();
      // The file in use: held without sharing, so that its deletion fails.
      winlib::FileHandle held;
      if (std::string(c.name).find("in use") != std::string::npos) {
        held.reset(::CreateFileA((app.appDir + "\\Data\\notes.txt").c_str(), GENERIC_READ, 0,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_TRUE(held) << "the file to hold";
      }
      if (!answer.empty()) Answer("Uninstall", Question(appPath), kYesNo, answer);
      std::string told = c.told ? c.told(appPath, answer) : std::string();
      if (c.groupTold) told = c.groupTold(app);
      if (!told.empty()) ExpectTold(told, "uninstall_told_" + std::to_string(row));
      Finish(app.cfgAppName);
      held.reset();
      if (told.empty()) {
        EXPECT_FALSE(driver::Window::Find("Uninstall", driver::milliseconds{0}));
      }
      canaries.ExpectIntact();
      c.check(app, canaries, answer);
    }
  }
}

}  // namespace
