// The install procedure end to end under Wine: a real Setup.exe in a source folder made by
// the test, worked as a user would (folder typed, OK, the confirmation, the boxes), then the
// disk and the registry looked at.
#include <gtest/gtest.h>
#include <objbase.h>

#include <algorithm>
#include <functional>

#include "tests/common/ShortcutReader.h"
#include "tests/install/InstallKit.h"

using installtest::AnswerMessages;
using installtest::Confirm;
using installtest::InstallAll;
using installtest::InstallKit;
using installtest::kComplete;
using installtest::KeyExists;
using installtest::StringValue;
using installtest::TypeAndPressOk;
using testenv::FileExists;
using testenv::FolderExists;
using Texts = std::vector<std::string>;

namespace {

// A file's content, or a marker that reads well in a failure when it is absent.
std::string Content(const std::string& path) {
  return FileExists(path) ? testenv::ReadFile(path) : "<missing " + path + ">";
}

class ComScope {
 public:
  ComScope() { ::CoInitialize(nullptr); }
  ~ComScope() { ::CoUninitialize(); }
};

// After a stop the user may change the folder and press OK again: both windows stay.
void ExpectStillOpen(const driver::Process& setup, const driver::Window& form) {
  EXPECT_TRUE(setup.Running()) << "Setup.exe ended";
  EXPECT_TRUE(form.Visible()) << "the install-folder window is gone";
  EXPECT_TRUE(driver::Window::Find("Network Installer", driver::milliseconds{0}, setup.Id()))
      << "the splash window is gone";
}

BOOL CALLBACK FindViewer(HWND hwnd, LPARAM found) {
  char caption[256] = "";
  ::GetWindowTextA(hwnd, caption, sizeof caption);
  if (::IsWindowVisible(hwnd) && std::string(caption).find("Books ReadMe") != std::string::npos) {
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
  }
  return TRUE;
}

// A document type of the test's own that opens in Notepad, registered for the life of the
// object: a fresh Wine prefix has no program for .txt files.
class DocumentType {
 public:
  DocumentType() {
    installtest::SetValue(HKEY_CLASSES_ROOT, extension, "", progId);
    installtest::SetValue(HKEY_CLASSES_ROOT, progId + "\\shell\\open\\command", "",
                          "notepad.exe \"%1\"");
  }
  ~DocumentType() {
    installtest::DeleteKeyTree(HKEY_CLASSES_ROOT, extension);
    installtest::DeleteKeyTree(HKEY_CLASSES_ROOT, progId);
  }
  std::string progId = testenv::UniqueName("InstallTestDoc");
  std::string extension = "." + progId;
};

TEST(InstallTest, NormalInstallWritesFilesShortcutsAndUninstallEntry) {
  ComScope com;
  DocumentType documents;
  InstallKit kit;
  kit.readMe = "Books ReadMe" + documents.extension;
  kit.Write();
  testenv::WriteFile(kit.source + "\\" + kit.readMe, "read me");

  driver::Process setup = kit.Start();
  driver::Window form = kit.Form(setup);
  ASSERT_TRUE(form);
  TypeAndPressOk(form, kit.installDir);
  EXPECT_EQ(Confirm(setup, "OK", "install-confirm"),
            "Installing " + kit.appName + " on " + kit.Dir());
  EXPECT_EQ(AnswerMessages(setup, "install-complete", driver::kDefaultWait),
            Texts{"3" + kComplete});
  EXPECT_EQ(setup.WaitExit(), 0u);

  EXPECT_EQ(Content(kit.Dir() + "Books.exe"), "books program");
  EXPECT_EQ(Content(kit.Dir() + "Help\\Books.txt"), "books help");
  EXPECT_EQ(Content(kit.Dir() + "Uninstall.exe"), "uninstaller");
  EXPECT_EQ(Content(kit.Dir() + "setup.cfg"), kit.Config());
  EXPECT_EQ(Content(kit.Dir() + "Books.reg"), "REGEDIT4\r\n");

  EXPECT_EQ(shelltest::FolderContents(kit.Group()),
            (std::set<std::string>{"Books.lnk", "Books Help.lnk"}));
  auto books = shelltest::ReadShortcut(kit.Group() + "\\Books.lnk");
  auto help = shelltest::ReadShortcut(kit.Group() + "\\Books Help.lnk");
  ASSERT_TRUE(books && help);
  EXPECT_EQ(books->target, kit.Dir() + "Books.exe");
  EXPECT_EQ(books->workingFolder, kit.Dir());
  EXPECT_EQ(help->target, kit.Dir() + "Help\\Books.txt");
  EXPECT_EQ(help->workingFolder, kit.Dir() + "Help\\");

  EXPECT_EQ(StringValue(HKEY_LOCAL_MACHINE, kit.EntryKey(), "DisplayName"), kit.appName);
  EXPECT_EQ(StringValue(HKEY_LOCAL_MACHINE, kit.EntryKey(), "UninstallString"),
            "\"" + kit.Dir() + "Uninstall.Exe\"");

  // The read-me opens in the program its type belongs to, which runs on by itself.
  HWND viewer = nullptr;
  EXPECT_TRUE(driver::WaitUntil([&] {
    ::EnumWindows(FindViewer, reinterpret_cast<LPARAM>(&viewer));
    return viewer != nullptr;
  })) << "no window shows the read-me";
  if (viewer) {
    driver::SaveScreenshot("install-readme");
    ::PostMessageA(viewer, WM_CLOSE, 0, 0);
    EXPECT_TRUE(driver::Window(viewer).WaitGone());
  }
}

TEST(InstallTest, NetworkModeOnlyForTheExactFirstArgument) {
  struct Case {
    const char* arguments;
    bool shellEntries;
  };
  for (const Case& c : {Case{"network", false}, Case{"NETWORK", false}, Case{"Network", false},
                        Case{"network2", true}, Case{"x network", true}}) {
    SCOPED_TRACE(c.arguments);
    InstallKit kit;
    kit.Write();
    DWORD code = 1;
    EXPECT_EQ(InstallAll(kit, c.arguments, &code), Texts{"3" + kComplete});
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(Content(kit.Dir() + "Books.exe"), "books program") << "files arrive in any mode";
    EXPECT_EQ(FileExists(kit.Group() + "\\Books.lnk"), c.shellEntries);
    EXPECT_EQ(KeyExists(HKEY_LOCAL_MACHINE, kit.EntryKey()), c.shellEntries);
  }
}

// The ways the procedure stops before it writes anything: nothing is made, the user is told
// (or not, after Cancel) and may try again.
TEST(InstallTest, StopsBeforeInstallingAndLeavesTheWindowOpen) {
  struct Case {
    const char* name;
    std::function<void(InstallKit&)> prepare;  // before Write()
    const char* confirmButton;                 // nullptr: no confirmation comes
    std::function<Texts(const InstallKit&)> messages;
  };
  const Case cases[] = {
      {"Cancel in the confirmation", [](InstallKit&) {}, "Cancel",
       [](const InstallKit&) { return Texts{}; }},
      {"folder below an existing file",
       [](InstallKit& kit) { kit.installDir = kit.root / "blocker\\Books"; }, "OK",
       [](const InstallKit& kit) { return Texts{"Could not create " + kit.Dir()}; }},
      {"main archive missing", [](InstallKit& kit) { kit.zipName = "Missing.zip"; }, nullptr,
       [](const InstallKit&) { return Texts{"Could Not Locate Zip File"}; }},
      {"empty ZipName", [](InstallKit& kit) { kit.zipName = ""; }, nullptr,
       [](const InstallKit&) { return Texts{"Could Not Locate Zip File"}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallKit kit;
    c.prepare(kit);
    kit.Write();
    testenv::WriteFile(kit.root / "blocker", "a file where a folder would go");

    driver::Process setup = kit.Start();
    driver::Window form = kit.Form(setup);
    ASSERT_TRUE(form);
    TypeAndPressOk(form, kit.installDir);
    if (c.confirmButton) {
      EXPECT_EQ(Confirm(setup, c.confirmButton), "Installing " + kit.appName + " on " + kit.Dir());
    } else {
      EXPECT_FALSE(driver::Window::Find("Confirm", driver::milliseconds{1500}, setup.Id()));
    }
    std::string shot = std::string("install-stop-") + c.name;
    std::replace(shot.begin(), shot.end(), ' ', '-');
    EXPECT_EQ(AnswerMessages(setup, shot), c.messages(kit));
    ExpectStillOpen(setup, form);
    EXPECT_FALSE(FolderExists(kit.installDir));
    EXPECT_FALSE(FolderExists(kit.Group()));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kit.EntryKey()));
  }
}

// An empty box names the root of the current drive; the confirmation shows it with its drive.
TEST(InstallTest, EmptyFolderMeansTheRootOfTheCurrentDrive) {
  InstallKit kit;
  kit.Write();
  driver::Process setup = kit.Start();
  driver::Window form = kit.Form(setup);
  ASSERT_TRUE(form);
  TypeAndPressOk(form, "");
  std::string drive = kit.root.Path().substr(0, 2);  // Setup starts in a folder of the test
  EXPECT_EQ(Confirm(setup, "Cancel"), "Installing " + kit.appName + " on " + drive + "\\");
  ExpectStillOpen(setup, form);
}

TEST(InstallTest, MissingUnzDllStopsAndASecondOkCompletesOnceItIsBack) {
  InstallKit kit;
  kit.withUnzDll = false;
  kit.dontReplace = "Data.zip";
  kit.archives["Data.zip"] = {{"people.csv", "Ada"}};
  kit.Write();

  driver::Process setup = kit.Start();
  driver::Window form = kit.Form(setup);
  ASSERT_TRUE(form);
  TypeAndPressOk(form, kit.installDir);
  Confirm(setup, "OK");
  EXPECT_EQ(AnswerMessages(setup, "install-no-unzdll"), Texts{"UNZDLL.DLL not found!"})
      << "no completion message, and pass 2 does not run";
  ExpectStillOpen(setup, form);
  EXPECT_FALSE(FileExists(kit.Dir() + "Books.exe"));
  EXPECT_FALSE(FolderExists(kit.Dir() + "Data"));
  EXPECT_FALSE(FolderExists(kit.Group()));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kit.EntryKey()));

  kit.PutUnzDll();
  form.Click("OK");
  Confirm(setup, "OK");
  EXPECT_EQ(AnswerMessages(setup, "", driver::kDefaultWait), Texts{"3" + kComplete});
  EXPECT_EQ(setup.WaitExit(), 0u);
  EXPECT_EQ(Content(kit.Dir() + "Books.exe"), "books program");
  EXPECT_EQ(Content(kit.Dir() + "Data\\people.csv"), "Ada");
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kit.EntryKey()));
}

TEST(InstallTest, SecondInstallationKeepsTheDataFolderAndReplacesTheMainFiles) {
  InstallKit kit;
  kit.dontReplace = "Data.zip";
  kit.archives["Data.zip"] = {{"people.csv", "Ada"}};
  kit.Write();
  DWORD code = 1;
  EXPECT_EQ(InstallAll(kit, "", &code), Texts{"3" + kComplete});
  ASSERT_EQ(Content(kit.Dir() + "Data\\people.csv"), "Ada");

  testenv::WriteFile(kit.Dir() + "Data\\people.csv", "Ada, Grace (the user's own)");
  testenv::WriteFile(kit.Dir() + "Books.exe", "changed by the user");
  // The new kit's data is newer than anything on disk, so update mode would take it.
  kit.archives["Books.zip"]["Books.exe"] = "books program 2";
  kit.archives["Data.zip"] = {{"people.csv", "Ada, Grace, Linus"}, {"new.csv", "new"}};
  kit.archiveYear["Data.zip"] = 2099;
  kit.Write();
  EXPECT_EQ(InstallAll(kit, "", &code, "install-again"), Texts{"3" + kComplete});
  EXPECT_EQ(code, 0u);

  EXPECT_EQ(Content(kit.Dir() + "Books.exe"), "books program 2");
  EXPECT_EQ(Content(kit.Dir() + "Data\\people.csv"), "Ada, Grace (the user's own)");
  EXPECT_FALSE(FileExists(kit.Dir() + "Data\\new.csv"));
}

TEST(InstallTest, ExtraArchivesLandWhereTheirSettingsSendThem) {
  struct Case {
    const char* name;
    const char* dontReplace;
    const char* dontReplace2;
    const char* archive;
    std::map<std::string, std::string> expected;  // below the install folder; "" for a folder
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      // No extension: no folder name, so the install folder itself, in update mode: an older
      // entry leaves pass 1's file alone.
      {"DontReplace without extension", "Extra", "", "Extra",
       {{"extra.txt", "extra"}, {"Books.exe", "books program"}},
       {}},
      // Forms is tested and made, the files go to Reports.
      {"DontReplace2 Forms.zip", "", "Forms.zip", "Forms.zip",
       {{"Forms", ""}, {"Reports\\extra.txt", "extra"}, {"Reports\\Books.exe", "old books"}},
       {"Forms\\extra.txt", "extra.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallKit kit;
    kit.dontReplace = c.dontReplace;
    kit.dontReplace2 = c.dontReplace2;
    kit.archives[c.archive] = {{"extra.txt", "extra"}, {"Books.exe", "old books"}};
    kit.archiveYear[c.archive] = 2001;
    kit.Write();
    DWORD code = 1;
    EXPECT_EQ(InstallAll(kit, "", &code), Texts{"3" + kComplete}) << "pass 1 alone is counted";
    EXPECT_EQ(code, 0u);
    for (const auto& [path, content] : c.expected) {
      if (content.empty()) {
        EXPECT_TRUE(FolderExists(kit.Dir() + path)) << path;
        EXPECT_TRUE(shelltest::FolderContents(kit.Dir() + path).empty()) << path;
      } else {
        EXPECT_EQ(Content(kit.Dir() + path), content);
      }
    }
    for (const std::string& path : c.absent) EXPECT_FALSE(FileExists(kit.Dir() + path)) << path;
  }
}

TEST(InstallTest, RelativeFolderIsTakenAgainstTheCurrentFolder) {
  ComScope com;
  InstallKit kit;
  std::string current = kit.root / "current";
  kit.installDir = current + "\\Rel\\Books";
  kit.dontReplace = "Data.zip";
  kit.archives["Data.zip"] = {{"people.csv", "Ada"}};
  kit.Write();
  testenv::MakeFolders(current);

  driver::Process setup = kit.Start("", current);
  driver::Window form = kit.Form(setup);
  ASSERT_TRUE(form);
  TypeAndPressOk(form, "Rel\\Books");
  EXPECT_EQ(Confirm(setup, "OK", "install-relative-confirm"),
            "Installing " + kit.appName + " on " + kit.Dir());
  EXPECT_EQ(AnswerMessages(setup, "", driver::kDefaultWait), Texts{"3" + kComplete});
  EXPECT_EQ(setup.WaitExit(), 0u);

  EXPECT_EQ(Content(kit.Dir() + "Books.exe"), "books program");
  // Pass 2 runs after pass 1 made the install folder current: still below the install folder.
  EXPECT_EQ(Content(kit.Dir() + "Data\\people.csv"), "Ada");
  EXPECT_FALSE(FolderExists(kit.Dir() + "Rel"));
  auto books = shelltest::ReadShortcut(kit.Group() + "\\Books.lnk");
  ASSERT_TRUE(books);
  EXPECT_EQ(books->target, kit.Dir() + "Books.exe");
  EXPECT_EQ(StringValue(HKEY_LOCAL_MACHINE, kit.EntryKey(), "UninstallString"),
            "\"" + kit.Dir() + "Uninstall.Exe\"");
}

TEST(InstallTest, ErrorInTheShellStepReachesTheErrorBoxAndTheWindowStays) {
  InstallKit kit;
  kit.dontReplace = "Data.zip";
  kit.archives["Data.zip"] = {{"people.csv", "Ada"}};
  kit.Write();
  kit.programsValue.SetNumber(7);

  driver::Process setup = kit.Start();
  driver::Window form = kit.Form(setup);
  ASSERT_TRUE(form);
  TypeAndPressOk(form, kit.installDir);
  Confirm(setup, "OK");
  EXPECT_EQ(AnswerMessages(setup, "install-shell-error"),
            Texts{"Invalid data type for 'Programs'"})
      << "no completion message";
  ExpectStillOpen(setup, form);
  EXPECT_EQ(Content(kit.Dir() + "Books.exe"), "books program") << "pass 1 ran before";
  EXPECT_FALSE(FolderExists(kit.Dir() + "Data")) << "pass 2 does not run";
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kit.EntryKey()));
}

// An AppName that the uninstaller could not remove again: the shell step says why and makes
// nothing, and the installation is not called complete.
TEST(InstallTest, AppNameTheUninstallerRefusesMakesNoShellEntriesAndIsNotCalledComplete) {
  InstallKit kit;
  kit.appName = "Books*";
  kit.dontReplace = "Data.zip";
  kit.archives["Data.zip"] = {{"people.csv", "Ada"}};
  kit.Write();

  driver::Process setup = kit.Start();
  driver::Window form = kit.Form(setup);
  ASSERT_TRUE(form);
  TypeAndPressOk(form, kit.installDir);
  Confirm(setup, "OK");
  EXPECT_EQ(AnswerMessages(setup, "install-appname-refused"),
            Texts{"No Start-menu shortcuts and no uninstall entry were made: the application name "
                  "\"Books*\" cannot name their folder and key (a name in it holds a character "
                  "that Windows does not allow in names)."});
  ExpectStillOpen(setup, form);
  EXPECT_EQ(Content(kit.Dir() + "Books.exe"), "books program") << "pass 1 ran before";
  EXPECT_FALSE(FolderExists(kit.Dir() + "Data")) << "pass 2 does not run";
  EXPECT_TRUE(shelltest::FolderContents(kit.programs).empty()) << "nothing in Programs";
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kit.EntryKey()));
}

TEST(InstallTest, RoundTripInstallThenUninstallByTheEntryLeavesNothing) {
  InstallKit kit;
  kit.archives["Books.zip"]["Uninstall.exe"] = testenv::ReadFile(testenv::BinDir() + "Uninstall.exe");
  kit.dontReplace = "Data.zip";
  kit.archives["Data.zip"] = {{"people.csv", "Ada"}};
  kit.Write();
  DWORD code = 1;
  EXPECT_EQ(InstallAll(kit, "", &code, "roundtrip-install"), Texts{"3" + kComplete});
  EXPECT_EQ(code, 0u);
  ASSERT_TRUE(FolderExists(kit.Group()));
  installtest::SetValue(HKEY_CURRENT_USER, kit.dataKey, "DataDir", kit.Dir() + "Data");

  std::string command = StringValue(HKEY_LOCAL_MACHINE, kit.EntryKey(), "UninstallString");
  ASSERT_EQ(command, "\"" + kit.Dir() + "Uninstall.Exe\"");
  std::string temp = kit.root / "tmp";
  testenv::MakeFolders(temp);
  {
    installtest::TempVariables variables(temp);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 kit.elsewhere.c_str(), &startup, &process))
        << ::GetLastError();
    ::CloseHandle(process.hThread);
    EXPECT_EQ(::WaitForSingleObject(process.hProcess, 15000), WAIT_OBJECT_0);
    ::CloseHandle(process.hProcess);
  }

  driver::Window question = driver::Window::WaitFor("Uninstall");
  ASSERT_TRUE(question);
  EXPECT_EQ(question.MessageText(), "Do you wish to completely uninstall the application in " +
                                        kit.installDir + " including any user-created data?");
  driver::SaveScreenshot("roundtrip-uninstall-question");
  question.Click("Yes");
  driver::Window finished = driver::Window::WaitFor("Finished", driver::milliseconds{30000});
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished.MessageText(), kit.appName + " has been Uninstalled.");
  DWORD pid = finished.ProcessId();
  HANDLE removal = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
  finished.Click("OK");
  if (removal) {
    EXPECT_EQ(::WaitForSingleObject(removal, 15000), WAIT_OBJECT_0);
    ::CloseHandle(removal);
  }

  EXPECT_FALSE(FolderExists(kit.installDir));
  EXPECT_FALSE(FolderExists(kit.Group()));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kit.EntryKey()));
  EXPECT_EQ(StringValue(HKEY_CURRENT_USER, kit.dataKey, "DataDir"), "<absent>");
  EXPECT_TRUE(FolderExists(kit.programs)) << "the Programs folder itself stays";
}

}  // namespace
