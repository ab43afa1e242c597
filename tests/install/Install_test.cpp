// The install procedure end to end under Wine: a real Setup.exe in a source folder made by
// the test, worked as a user would (folder typed, OK, the confirmation, the boxes), then the
// disk and the registry looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include <shlobj.h>

#include "tests/common/FolderLink.h"
#include "tests/common/WineShare.h"
#include "pathtext/PathText.h"
#include "tests/install/InstallKit.h"
#include "testsupport/ZipBuilder.h"
#include "windriver/Inspect.h"
#include "winlib/FileIdentity.h"
#include "winlib/Owner.h"
#include "winlib/Wide.h"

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

// How the list of files not extracted ends.
const std::string kMendAndInstallAgain =
    "\n\nInstall again once the cause is mended: a file that is damaged or refused needs a new archive "
    "from whoever made the kit; one that could not be written, a folder that can be written to and no "
    "program that holds the file open.";

// A file's content, or a marker that reads well in a failure when it is absent.
std::string Content(const std::string& path) {
  return FileExists(path) ? testenv::ReadFile(path) : "<missing " + path + ">";
}

// An archive whose entry Damaged has data that does not match its CRC-32, after an entry
// First that is sound. Both are stored, so the flipped byte cannot make the data undecodable
// instead.
std::string ArchiveWithDamagedEntry(const std::string& first, const std::string& damaged) {
  testzip::EntryOptions stored;
  stored.method = testzip::Method::Stored;
  testzip::ZipBuilder zip;
  zip.AddFile(first, "sound", stored);
  zip.AddFile(damaged, "damaged data", stored);
  testzip::ArchiveLayout layout;
  std::string bytes = zip.Build(&layout);
  bytes[layout.entries[1].data] ^= 0x20;
  return bytes;
}

// An archive whose first entry would land outside the target folder.
std::string ArchiveWithUnsafeEntry(const std::string& sound) {
  testzip::ZipBuilder zip;
  zip.AddFile("../escaped.txt", "outside");
  zip.AddFile(sound, "sound");
  return zip.Build();
}

const std::string kNotAZip = "This is a text file, not a ZIP archive.";

// A file with Content and the given last-write year.
void WriteFileOfYear(const std::string& path, const std::string& content, int year) {
  testenv::WriteFile(path, content);
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(year);
  time.wMonth = 6;
  time.wDay = 1;
  time.wHour = 12;
  FILETIME local, utc;
  ASSERT_TRUE(::SystemTimeToFileTime(&time, &local));
  ASSERT_TRUE(::LocalFileTimeToFileTime(&local, &utc));
  winlib::FileHandle file(
      ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(file) << path;
  EXPECT_TRUE(::SetFileTime(file.get(), nullptr, nullptr, &utc));
}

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
  driver::ComScope com;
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

  EXPECT_EQ(driver::FolderContents(kit.Group()),
            (std::set<std::string>{"Books.lnk", "Books Help.lnk"}));
  auto books = driver::ReadShortcut(kit.Group() + "\\Books.lnk");
  auto help = driver::ReadShortcut(kit.Group() + "\\Books Help.lnk");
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

// The current user's StartUp folder as the shell knows it: shortcuts in it run at every logon.
std::string StartupFolder() {
  char path[MAX_PATH] = "";
  ::SHGetFolderPathA(nullptr, CSIDL_STARTUP, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

// The ways the procedure stops before it writes anything: nothing is made, the user is told
// (or not, after Cancel) and may try again; closing the window then ends Setup with the code
// that says so.
TEST(InstallTest, StopsBeforeInstallingAndLeavesTheWindowOpen) {
  struct Case {
    const char* name;
    std::function<void(InstallKit&)> prepare;  // before Write()
    const char* confirmButton;                 // nullptr: no confirmation comes
    std::function<Texts(const InstallKit&)> messages;
    DWORD exitCode;  // once the window is closed
  };
  const DWORD cancelled = 2, refused = 3;
  const Case cases[] = {
      {"Cancel in the confirmation", [](InstallKit&) {}, "Cancel",
       [](const InstallKit&) { return Texts{}; }, cancelled},
      {"folder below an existing file",
       [](InstallKit& kit) { kit.installDir = kit.root / "blocker\\Books"; }, "OK",
       [](const InstallKit& kit) { return Texts{"Could not create " + kit.Dir()}; }, refused},
      {"main archive missing", [](InstallKit& kit) { kit.zipName = "Missing.zip"; }, nullptr,
       [](const InstallKit&) { return Texts{"Could Not Locate Zip File"}; }, refused},
      {"empty ZipName", [](InstallKit& kit) { kit.zipName = ""; }, nullptr,
       [](const InstallKit&) { return Texts{"Could Not Locate Zip File"}; }, refused},
      {"AppName the uninstaller refuses", [](InstallKit& kit) { kit.appName = "Books*"; }, nullptr,
       [](const InstallKit&) {
         return Texts{"Nothing was installed: the application name \"Books*\" holds a wildcard, so "
                      "it cannot name the Start-menu folder and the uninstall entry."};
       },
       refused},
      {"AppName naming the user's StartUp folder",
       [](InstallKit& kit) {
         const std::string startup = StartupFolder();
         kit.programs = startup.substr(0, startup.find_last_of('\\'));
         kit.appName = "StartUp";
       },
       nullptr,
       [](const InstallKit& kit) {
         return Texts{"Nothing was installed: the Start-menu folder " + kit.Group() +
                      " cannot be the application's own: it is, or holds, the folder " +
                      StartupFolder() + ", which Windows or a user keeps."};
       },
       refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallKit kit;
    c.prepare(kit);
    kit.Write();
    testenv::WriteFile(kit.root / "blocker", "a file where a folder would go");
    const bool groupExisted = FolderExists(kit.Group());
    const std::set<std::string> groupBefore = driver::FolderContents(kit.Group());

    driver::Process setup = kit.Start();
    driver::Window form = kit.Form(setup);
    ASSERT_TRUE(form);
    TypeAndPressOk(form, kit.installDir);
    if (c.confirmButton) {
      EXPECT_EQ(Confirm(setup, c.confirmButton), "Installing " + kit.appName + " on " + kit.Dir());
    } else {
      // A refusal may come only once the folders Windows keeps are collected, which takes
      // Wine seconds.
      EXPECT_TRUE(driver::Window::WaitFor("Setup", driver::kDefaultWait, setup.Id()));
      EXPECT_FALSE(driver::Window::Find("Confirm", driver::milliseconds{0}, setup.Id()));
    }
    std::string shot = std::string("install-stop-") + c.name;
    std::replace(shot.begin(), shot.end(), ' ', '-');
    std::replace(shot.begin(), shot.end(), '\'', '-');
    const Texts expected = c.messages(kit);
    EXPECT_EQ(AnswerMessages(setup, shot, driver::milliseconds{2500}, expected.size()), expected);
    ExpectStillOpen(setup, form);
    EXPECT_FALSE(FolderExists(kit.installDir));
    EXPECT_EQ(FolderExists(kit.Group()), groupExisted);
    EXPECT_EQ(driver::FolderContents(kit.Group()), groupBefore);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kit.EntryKey()));
    form.Click("Cancel");
    EXPECT_EQ(setup.WaitExit(), c.exitCode);
  }
}

std::string ShellFolder(int csidl) {
  char path[MAX_PATH] = "";
  ::SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

std::string WindowsFolder() {
  char path[MAX_PATH] = "";
  ::GetWindowsDirectoryA(path, MAX_PATH);
  return path;
}

std::string SystemFolder() {
  char path[MAX_PATH] = "";
  ::GetSystemDirectoryA(path, MAX_PATH);
  return path;
}

// Setup.exe refuses at OK, before the confirmation and before anything is written, what the
// uninstaller could not take off again: a RegFile that leads out of the install folder, an
// install folder that Windows or its users keep (the uninstaller keeps it, and the files
// with it, for good) or that cannot be made, a main archive without Uninstall.Exe and a
// shortcut target the uninstaller would not delete. The window stays for another OK; Cancel
// then ends Setup with 3. Nothing of the kit arrives in the refused folder, the canary beside
// the install folder keeps its content, and no group or uninstall entry is made.
TEST(InstallTest, RefusesAtOkWhatTheUninstallerCouldNotUndo) {
  struct Case {
    const char* name;
    std::function<void(InstallKit&)> prepare;     // before Write(); may set installDir
    const char* arguments;
    std::function<std::string(const InstallKit&)> message;  // exactly, or its start (below)
    const char* reason;  // for a folder Windows keeps: the end of the box, whose spelling of
                         // the kept folder is the collection's; nullptr: message is exact
  };
  auto folder = [](std::function<std::string()> path) {
    return [path](InstallKit& kit) { kit.installDir = path(); };
  };
  auto keptFolder = [](const InstallKit& kit) {
    return "Nothing was installed: the install folder " + kit.Dir() + " cannot be the application's own: ";
  };
  const char* keptByWindows = ", which Windows or a user keeps.";
  const std::string freeDrive = testenv::FreeDrive();
  const Case cases[] = {
      {"RegFile leading out of the install folder",
       [](InstallKit& kit) {
         kit.regFile = "..\\victim\\evil.reg";
         testenv::MakeFolders(kit.root / "victim");
       },
       "",
       [](const InstallKit&) {
         return std::string("Nothing was installed: the RegFile setting \"..\\victim\\evil.reg\" holds \"\\\" or "
                            "\"/\", so it is not the name of a file in the kit folder.");
       },
       nullptr},
      {"the Windows folder", folder([] { return WindowsFolder(); }), "", keptFolder, "it is the Windows folder"},
      {"the Windows folder, with \"network\"", folder([] { return WindowsFolder(); }), "network", keptFolder,
       "it is the Windows folder"},
      {"the system folder, in other letters", folder([] { return pathtext::AsciiLowered(SystemFolder()); }), "",
       keptFolder, keptByWindows},
      {"the root of the drive", folder([] { return std::string("C:\\"); }), "",
       [](const InstallKit&) {
         return std::string("Nothing was installed: the install folder C:\\ cannot be the application's own: it "
                            "is the root of a drive or a share.");
       },
       nullptr},
      {"an empty box: the root of the drive Setup started on", folder([] { return std::string(); }), "",
       [](const InstallKit& kit) {
         return "Nothing was installed: the install folder " + kit.root.Path().substr(0, 2) +
                "\\ cannot be the application's own: it is the root of a drive or a share.";
       },
       nullptr},
      {"the Program Files folder", folder([] { return ShellFolder(CSIDL_PROGRAM_FILES); }), "", keptFolder,
       keptByWindows},
      {"Documents", folder([] { return ShellFolder(CSIDL_PERSONAL); }), "", keptFolder, keptByWindows},
      {"the Desktop", folder([] { return ShellFolder(CSIDL_DESKTOPDIRECTORY); }), "", keptFolder, keptByWindows},
      {"a name Windows does not allow", [](InstallKit& kit) { kit.installDir = kit.root / "Apps\\New\\Bo|oks"; }, "",
       [](const InstallKit& kit) {
         return "Nothing was installed: the install folder " + kit.Dir() +
                " cannot be made: a name in it holds a character Windows does not allow in names.";
       },
       nullptr},
      {"a drive that does not exist", folder([freeDrive] { return freeDrive + "\\Apps\\Books"; }), "",
       [freeDrive](const InstallKit& kit) {
         return "Nothing was installed: the install folder " + kit.Dir() + " cannot be made: the drive " + freeDrive +
                "\\ does not exist.";
       },
       nullptr},
      {"no Uninstall.Exe at the top of the main archive",
       [](InstallKit& kit) { kit.archives["Books.zip"].erase("Uninstall.exe"); }, "",
       [](const InstallKit& kit) {
         return "Nothing was installed: the main archive " + kit.source +
                "\\Books.zip holds no Uninstall.Exe at its top, so the uninstall entry would start nothing and "
                "the application could not be taken off again.";
       },
       nullptr},
      {"a shortcut target leading out of the install folder",
       [](InstallKit& kit) { kit.icons = {"Books.exe=Books", "..\\..\\..\\windows\\notepad.exe=Notepad"}; }, "",
       [](const InstallKit&) {
         return std::string("Nothing was installed: the [Icons] target \"..\\..\\..\\windows\\notepad.exe\" is not a file "
                            "inside the install folder: it steps up with \"..\".");
       },
       nullptr},
  };
  const std::vector<std::string> kitFiles = {"Books.exe", "Uninstall.exe", "setup.cfg", "Books.reg",
                                             "Help\\Books.txt"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallKit kit;
    c.prepare(kit);
    kit.Write();
    testenv::MakeFolders(kit.root / "Apps\\victim");
    testenv::WriteFile(kit.root / "Apps\\victim\\evil.reg", "the user's");
    const std::string dir = kit.installDir.empty() ? kit.root.Path().substr(0, 2) + "\\" : kit.Dir();
    for (const std::string& file : kitFiles) ASSERT_FALSE(testenv::FileExists(dir + file)) << dir + file;
    const bool groupExisted = FolderExists(kit.Group());

    driver::Process setup = kit.Start(c.arguments);
    driver::Window form = kit.Form(setup);
    ASSERT_TRUE(form);
    TypeAndPressOk(form, kit.installDir);
    // The refusal may come only once the folders Windows keeps are collected, which takes Wine
    // seconds; a confirmation instead is the fault, answered with Cancel so the next row runs.
    auto shown = [&](const char* caption) {
      return bool(driver::Window::Find(caption, driver::milliseconds{0}, setup.Id()));
    };
    EXPECT_TRUE(driver::WaitUntil([&] { return shown("Setup") || shown("Confirm"); }));
    if (shown("Confirm")) {
      ADD_FAILURE() << "not refused: " << Confirm(setup, "Cancel");
      form.Click("Cancel");
      continue;
    }
    std::string shot = std::string("install-refused-") + c.name;
    for (char& ch : shot) {
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '-';
    }
    Texts messages = AnswerMessages(setup, shot);
    messages.resize(1);
    const std::string expected = c.message(kit);
    if (c.reason) {
      EXPECT_EQ(messages[0].substr(0, expected.size()), expected) << messages[0];
      EXPECT_NE(messages[0].find(c.reason), std::string::npos) << messages[0];
    } else {
      EXPECT_EQ(messages[0], expected);
    }
    ExpectStillOpen(setup, form);
    form.Click("Cancel");
    EXPECT_EQ(setup.WaitExit(), 3u) << "refused before anything was written";

    for (const std::string& file : kitFiles) EXPECT_FALSE(testenv::FileExists(dir + file)) << dir + file;
    EXPECT_FALSE(FolderExists(kit.root / "Apps\\Books"));
    EXPECT_EQ(driver::FolderContents(kit.root / "Apps"), std::set<std::string>{"victim"}) << "nothing made";
    EXPECT_EQ(Content(kit.root / "Apps\\victim\\evil.reg"), "the user's");
    EXPECT_EQ(FolderExists(kit.Group()), groupExisted);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kit.EntryKey()));
  }
}

// "network" makes no uninstall entry, so a main archive without Uninstall.Exe installs then,
// and so does a shortcut target that no shortcut will be made to.
TEST(InstallTest, NetworkModeInstallsAKitWithoutTheUninstaller) {
  InstallKit kit;
  kit.archives["Books.zip"].erase("Uninstall.exe");
  kit.icons.push_back("..\\Outside.exe=Outside");
  kit.Write();
  DWORD code = 1;
  EXPECT_EQ(InstallAll(kit, "network", &code), Texts{"2" + kComplete});
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(Content(kit.Dir() + "Books.exe"), "books program");
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kit.EntryKey()));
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
        EXPECT_TRUE(driver::FolderContents(kit.Dir() + path).empty()) << path;
      } else {
        EXPECT_EQ(Content(kit.Dir() + path), content);
      }
    }
    for (const std::string& path : c.absent) EXPECT_FALSE(FileExists(kit.Dir() + path)) << path;
  }
}

TEST(InstallTest, RelativeFolderIsTakenAgainstTheCurrentFolder) {
  driver::ComScope com;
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
  auto books = driver::ReadShortcut(kit.Group() + "\\Books.lnk");
  ASSERT_TRUE(books);
  EXPECT_EQ(books->target, kit.Dir() + "Books.exe");
  EXPECT_EQ(StringValue(HKEY_LOCAL_MACHINE, kit.EntryKey(), "UninstallString"),
            "\"" + kit.Dir() + "Uninstall.Exe\"");
}

// The Programs value is read when OK is pressed, so a value of the wrong type stops the run
// before anything is written, in the standard error box, with the window left open.
TEST(InstallTest, ProgramsValueOfTheWrongTypeReachesTheErrorBoxBeforeAnythingIsWritten) {
  InstallKit kit;
  kit.dontReplace = "Data.zip";
  kit.archives["Data.zip"] = {{"people.csv", "Ada"}};
  kit.Write();
  kit.programsValue.SetNumber(7);

  driver::Process setup = kit.Start();
  driver::Window form = kit.Form(setup);
  ASSERT_TRUE(form);
  TypeAndPressOk(form, kit.installDir);
  EXPECT_EQ(AnswerMessages(setup, "install-shell-error"),
            Texts{"Invalid data type for 'Programs'"});
  EXPECT_FALSE(driver::Window::Find("Confirm", driver::milliseconds{0}, setup.Id()));
  ExpectStillOpen(setup, form);
  EXPECT_FALSE(FolderExists(kit.installDir));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kit.EntryKey()));
  form.Click("Cancel");
  EXPECT_EQ(setup.WaitExit(), 3u) << "refused before anything was written";
}

// Without a Programs value there is nowhere to put the shortcuts: the user is told, and the
// rest of the installation, the uninstall entry among it, completes.
TEST(InstallTest, MissingProgramsValueInstallsEverythingButTheShortcuts) {
  InstallKit kit;
  kit.dontReplace = "Data.zip";
  kit.archives["Data.zip"] = {{"people.csv", "Ada"}};
  kit.Write();
  kit.programsValue.Delete();
  DWORD code = 1;
  EXPECT_EQ(InstallAll(kit, "", &code),
            (Texts{"No Start-menu shortcuts were made: the registry names no Start-menu Programs "
                   "folder.",
                   "3" + kComplete}));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(Content(kit.Dir() + "Data\\people.csv"), "Ada");
  EXPECT_EQ(StringValue(HKEY_LOCAL_MACHINE, kit.EntryKey(), "UninstallString"),
            "\"" + kit.Dir() + "Uninstall.Exe\"");
  EXPECT_TRUE(driver::FolderContents(kit.programs).empty());
}

void RoundTrip(bool onShare, const std::string& appNameSuffix) {
  std::optional<testenv::WineShare> share;
  InstallKit kit;
  kit.appName += appNameSuffix;
  if (onShare) {
    share.emplace();
    kit.source = *share / "kit";
    kit.installDir = *share / "Apps\\Books";
  }
  kit.archives["Books.zip"]["Uninstall.exe"] = testenv::ReadFile(testenv::BinDir() + "Uninstall.exe");
  kit.dontReplace = "Data.zip";
  kit.archives["Data.zip"] = {{"people.csv", "Ada"}};
  kit.Write();
  DWORD code = 1;
  EXPECT_EQ(InstallAll(kit, "", &code, onShare ? "" : "roundtrip-install"), Texts{"3" + kComplete});
  EXPECT_EQ(code, 0u);
  ASSERT_TRUE(FolderExists(kit.Group()));
  installtest::SetValue(HKEY_CURRENT_USER, kit.dataKey, "DataDir", kit.Dir() + "Data");

  std::string command = StringValue(HKEY_LOCAL_MACHINE, kit.EntryKey(), "UninstallString");
  ASSERT_EQ(command, "\"" + kit.Dir() + "Uninstall.Exe\"");
  installtest::StartUninstaller(kit, command);

  driver::Window question = driver::Window::WaitFor("Uninstall");
  ASSERT_TRUE(question);
  EXPECT_EQ(question.MessageText(), "Do you wish to completely uninstall the application in " +
                                        kit.installDir + " including any user-created data?");
  if (!onShare) driver::SaveScreenshot("roundtrip-uninstall-question");
  question.Click("Yes");
  driver::Window finished = driver::Window::WaitFor("Finished");
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished.MessageText(), kit.appName + " has been Uninstalled.");
  driver::Process removal = driver::Process::Behind(finished);
  finished.Click("OK");
  removal.WaitExit();  // reports a run that does not end

  EXPECT_FALSE(FolderExists(kit.installDir));
  EXPECT_FALSE(FolderExists(kit.Group()));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kit.EntryKey()));
  EXPECT_EQ(StringValue(HKEY_CURRENT_USER, kit.dataKey, "DataDir"), "<absent>");
  EXPECT_TRUE(FolderExists(kit.programs)) << "the Programs folder itself stays";
}

// Also with the kit and the install folder on a share: each program then finds its files
// beside itself on the share. And for a company name ending in a dot, which Windows drops
// from the group folder's name: the uninstaller reaches the same folder, and the entry keeps
// the name as written.
TEST(InstallTest, RoundTripInstallThenUninstallByTheEntryLeavesNothing) {
  struct Case {
    const char* name;
    bool onShare;
    const char* appNameSuffix;
  };
  for (const Case& c : {Case{"local kit and folder", false, ""},
                        Case{"kit and install folder on a share", true, ""},
                        Case{"AppName ending in a dot", false, " Inc."}}) {
    SCOPED_TRACE(c.name);
    RoundTrip(c.onShare, c.appNameSuffix);
  }
}

// The main archive is not written whole: the user is told what was not extracted and why,
// and nothing is built on the files that did arrive: no shortcuts, no uninstall entry, no
// further pass and no completion message.
TEST(InstallTest, MainArchiveNotWrittenWholeInstallsNothingElse) {
  struct Case {
    const char* name;
    std::string archive;
    std::function<std::string(const InstallKit&)> message;
  };
  const Case cases[] = {
      {"damaged entry", ArchiveWithDamagedEntry("Books.exe", "Uninstall.exe"),
       [](const InstallKit& kit) {
         return "These files were not extracted from " + kit.source +
                "\\Books.zip:\n\nUninstall.exe is damaged in the archive (CRC-32 mismatch)." +
                kMendAndInstallAgain;
       }},
      {"refused entry", ArchiveWithUnsafeEntry("Uninstall.exe"),
       [](const InstallKit& kit) {
         return "These files were not extracted from " + kit.source +
                "\\Books.zip:\n\n../escaped.txt was refused: Windows would not take its name for a file "
                "inside the target folder ('..' in path)." +
                kMendAndInstallAgain;
       }},
      {"refused archive", kNotAZip,
       [](const InstallKit& kit) {
         return "Nothing was extracted from " + kit.source +
                "\\Books.zip: not a ZIP archive (no end of central directory record).";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallKit kit;
    kit.rawArchives["Books.zip"] = c.archive;
    kit.dontReplace = "Data.zip";
    kit.archives["Data.zip"] = {{"people.csv", "Ada"}};
    kit.Write();

    driver::Process setup = kit.Start();
    driver::Window form = kit.Form(setup);
    ASSERT_TRUE(form);
    TypeAndPressOk(form, kit.installDir);
    Confirm(setup, "OK");
    EXPECT_EQ(AnswerMessages(setup), Texts{c.message(kit)});
    ExpectStillOpen(setup, form);
    EXPECT_FALSE(FolderExists(kit.Group()));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kit.EntryKey()));
    EXPECT_FALSE(FolderExists(kit.Dir() + "Data")) << "pass 2 does not run";
    EXPECT_FALSE(FileExists(kit.root / "Apps\\escaped.txt"));
    // A later OK that the user cancels does not hide what the first one left.
    form.Click("OK");
    Confirm(setup, "Cancel");
    form.Click("Cancel");
    EXPECT_EQ(setup.WaitExit(), 4u) << "stopped part way";
  }
}

// A data pass that does not write everything is followed by no completion message, and the
// folders it made are gone, so that the next OK runs it again; folders that were there before
// stay with what they hold.
TEST(InstallTest, FailedDataPassStopsAndTheNextOkRunsItAgain) {
  struct Case {
    const char* name;
    const char* dontReplace;
    const char* dontReplace2;
    const char* archive;               // the pass's archive
    std::optional<std::string> bytes;  // what the kit holds under that name; none: missing
    std::vector<std::string> before;   // folders below the install folder, with a file of the user's
    std::function<std::string(const InstallKit&)> message;
    std::vector<std::string> gone;  // folders that the failed pass must not leave
    const char* filled;             // where the archive's file lands once the kit is sound
  };
  auto noArchive = [](const InstallKit&) { return std::string("Error - no zip file specified!"); };
  auto damaged = [](const char* archive) {
    return [archive](const InstallKit& kit) {
      return "These files were not extracted from " + kit.source + "\\" + archive +
             ":\n\npeople.csv is damaged in the archive (CRC-32 mismatch)." + kMendAndInstallAgain;
    };
  };
  auto refused = [](const char* archive) {
    return [archive](const InstallKit& kit) {
      return "Nothing was extracted from " + kit.source + "\\" + archive +
             ": not a ZIP archive (no end of central directory record).";
    };
  };
  const std::string damagedData = ArchiveWithDamagedEntry("first.csv", "people.csv");
  const Case cases[] = {
      {"pass 2 archive missing", "Data.zip", "", "Data.zip", std::nullopt, {}, noArchive,
       {"Data"}, "Data\\people.csv"},
      {"pass 2 damaged entry", "Data.zip", "", "Data.zip", damagedData, {}, damaged("Data.zip"),
       {"Data"}, "Data\\people.csv"},
      {"pass 2 refused archive", "Data.zip", "", "Data.zip", kNotAZip, {}, refused("Data.zip"),
       {"Data"}, "Data\\people.csv"},
      {"pass 2 into a Common folder that was there", "Common.zip", "", "Common.zip", damagedData,
       {"Common"}, damaged("Common.zip"), {"Data"}, "Common\\people.csv"},
      {"pass 3 archive missing", "", "Reports.zip", "Reports.zip", std::nullopt, {}, noArchive,
       {"Reports"}, "Reports\\people.csv"},
      {"pass 3 damaged entry", "", "Reports.zip", "Reports.zip", damagedData, {},
       damaged("Reports.zip"), {"Reports"}, "Reports\\people.csv"},
      {"pass 3 Forms.zip refused", "", "Forms.zip", "Forms.zip", kNotAZip, {}, refused("Forms.zip"),
       {"Forms", "Reports"}, "Reports\\people.csv"},
      {"pass 3 Forms.zip into a Reports folder that was there", "", "Forms.zip", "Forms.zip",
       damagedData, {"Reports"}, damaged("Forms.zip"), {"Forms"}, "Reports\\people.csv"},
      {"pass 3 after a sound pass 2", "Data.zip", "Reports.zip", "Reports.zip", damagedData, {},
       damaged("Reports.zip"), {"Reports"}, "Reports\\people.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallKit kit;
    kit.dontReplace = c.dontReplace;
    kit.dontReplace2 = c.dontReplace2;
    kit.archives["Data.zip"] = {{"people.csv", "Ada"}};
    if (c.bytes) kit.rawArchives[c.archive] = *c.bytes;
    kit.archives.erase(c.archive);
    kit.Write();
    for (const std::string& folder : c.before) {
      testenv::MakeFolders(kit.Dir() + folder);
      testenv::WriteFile(kit.Dir() + folder + "\\mine.txt", "the user's");
    }

    driver::Process setup = kit.Start();
    driver::Window form = kit.Form(setup);
    ASSERT_TRUE(form);
    TypeAndPressOk(form, kit.installDir);
    Confirm(setup, "OK");
    EXPECT_EQ(AnswerMessages(setup), Texts{c.message(kit)}) << "no completion message";
    ExpectStillOpen(setup, form);
    EXPECT_EQ(Content(kit.Dir() + "Books.exe"), "books program") << "pass 1 ran";
    for (const std::string& folder : c.gone) EXPECT_FALSE(FolderExists(kit.Dir() + folder)) << folder;
    for (const std::string& folder : c.before) {
      EXPECT_EQ(Content(kit.Dir() + folder + "\\mine.txt"), "the user's");
    }

    // The administrator puts the sound archive into the kit; OK again completes.
    kit.rawArchives.clear();
    kit.archives[c.archive] = {{"people.csv", "Ada"}};
    kit.WriteArchives();
    form.Click("OK");
    Confirm(setup, "OK");
    EXPECT_EQ(AnswerMessages(setup, "", driver::kDefaultWait), Texts{"3" + kComplete});
    EXPECT_EQ(setup.WaitExit(), 0u);
    EXPECT_EQ(Content(kit.Dir() + c.filled), "Ada");
    for (const std::string& folder : c.before) {
      EXPECT_EQ(Content(kit.Dir() + folder + "\\mine.txt"), "the user's");
    }
  }
}

// A data pass fills only the install folder's own folders. An archive named with "/" above the
// kit fills the Data folder inside, not the folder beside the install folder that the same
// path would name from it; a data folder that is a link to a folder elsewhere refuses the pass
// with a box of its own: no completion, the window stays, and the canaries beside the install
// folder and behind the link are as they were. (A name that leads above the install folder is
// refused at OK, PlanTest.ThePlanRefusesWhatSetupRefusesAtOk.)
TEST(InstallTest, DataPassesWriteOnlyInsideTheInstallFolder) {
  struct Case {
    const char* name;
    const char* dontReplace;
    const char* link;  // below the install folder, leading to Outside; "" for none
    std::function<std::string(const InstallKit&)> refusal;  // empty: the installation completes
  };
  const Case cases[] = {
      {"archive beside the kit, with /", "../Shared/Data.zip", "", nullptr},
      {"data folder a link to a folder elsewhere", "Common.zip", "Common",
       [](const InstallKit& kit) {
         return "Nothing was extracted from " + kit.source + "\\Common.zip: the folder " + kit.Dir() +
                "Common is a link to another place.";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallKit kit;
    kit.dontReplace = c.dontReplace;
    kit.archives[c.dontReplace] = {{"people.csv", "Ada"}};
    testenv::MakeFolders(kit.root / "Shared");
    kit.Write();
    // Where the archive's path, taken from the install folder, would lead.
    const std::string beside = kit.root / "Apps\\Shared\\Data";
    const std::string outside = kit.root / "Outside";
    for (const std::string& canary : {beside, outside}) {
      testenv::MakeFolders(canary);
      testenv::WriteFile(canary + "\\canary.txt", "the user's");
    }
    testenv::MakeFolders(kit.installDir);
    std::unique_ptr<testenv::FolderLink> link;
    if (*c.link) link = std::make_unique<testenv::FolderLink>(kit.Dir() + c.link, outside);

    driver::Process setup = kit.Start();
    driver::Window form = kit.Form(setup);
    ASSERT_TRUE(form);
    TypeAndPressOk(form, kit.installDir);
    Confirm(setup, "OK");
    std::string shot = std::string("install-data-") + c.name;
    std::replace(shot.begin(), shot.end(), ' ', '-');
    std::replace(shot.begin(), shot.end(), '/', '-');
    if (c.refusal) {
      EXPECT_EQ(AnswerMessages(setup, shot), Texts{c.refusal(kit)}) << "no completion message";
      ExpectStillOpen(setup, form);
    } else {
      EXPECT_EQ(AnswerMessages(setup, shot, driver::kDefaultWait), Texts{"3" + kComplete});
      EXPECT_EQ(setup.WaitExit(), 0u);
      EXPECT_EQ(Content(kit.Dir() + "Data\\people.csv"), "Ada");
    }
    EXPECT_EQ(driver::FolderContents(kit.root / "Apps"), (std::set<std::string>{"Books", "Shared"}));
    EXPECT_EQ(driver::FolderContents(beside), std::set<std::string>{"canary.txt"});
    EXPECT_EQ(driver::FolderContents(outside), std::set<std::string>{"canary.txt"});
    EXPECT_EQ(Content(kit.Dir() + "Books.exe"), "books program") << "pass 1 ran";
  }
}

// After a stop the current folder is the install folder, where the component left it; a
// relative folder still in the box must not be taken against that.
TEST(InstallTest, RelativeFolderAfterAStopInstallsWhereTheFirstOkWould) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string& current)> typed;  // Current: where Setup starts
    const char* archive;  // damaged in the kit for the first OK
  };
  auto below = [](const std::string&) { return std::string("Rel\\Books"); };
  const Case cases[] = {
      {"pass 1 stopped", below, "Books.zip"},
      {"pass 2 stopped", below, "Data.zip"},
      {"through the parent", [](const std::string&) { return std::string("..\\current\\Rel\\Books"); },
       "Books.zip"},
      {"drive-relative", [](const std::string& current) { return current.substr(0, 2) + "Rel\\Books"; },
       "Books.zip"},
      {"root-relative", [](const std::string& current) { return current.substr(2) + "\\Rel\\Books"; },
       "Books.zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallKit kit;
    std::string current = kit.root / "current";
    kit.installDir = current + "\\Rel\\Books";
    kit.dontReplace = "Data.zip";
    kit.archives["Data.zip"] = {{"people.csv", "Ada"}};
    kit.rawArchives[c.archive] = ArchiveWithDamagedEntry("Uninstall.exe", "second.txt");
    kit.Write();
    testenv::MakeFolders(current);

    driver::Process setup = kit.Start("", current);
    driver::Window form = kit.Form(setup);
    ASSERT_TRUE(form);
    TypeAndPressOk(form, c.typed(current));
    const std::string confirmation = "Installing " + kit.appName + " on " + kit.Dir();
    EXPECT_EQ(Confirm(setup, "OK"), confirmation);
    EXPECT_EQ(AnswerMessages(setup).size(), 1u);
    ExpectStillOpen(setup, form);

    kit.rawArchives.clear();
    kit.WriteArchives();
    form.Click("OK");
    EXPECT_EQ(Confirm(setup, "OK"), confirmation);
    EXPECT_EQ(AnswerMessages(setup, "", driver::kDefaultWait), Texts{"3" + kComplete});
    EXPECT_EQ(setup.WaitExit(), 0u);
    EXPECT_EQ(Content(kit.Dir() + "Books.exe"), "books program");
    EXPECT_EQ(Content(kit.Dir() + "Data\\people.csv"), "Ada");
    EXPECT_FALSE(FolderExists(kit.Dir() + "Rel"));
    EXPECT_EQ(StringValue(HKEY_LOCAL_MACHINE, kit.EntryKey(), "UninstallString"),
              "\"" + kit.Dir() + "Uninstall.Exe\"");
  }
}

// Without its setup.cfg the uninstaller that the uninstall entry names removes nothing, so
// the installation stops with the system's reason before anything is extracted; once the
// cause is gone, OK again installs.
TEST(InstallTest, SetupCfgThatCannotBeCopiedStopsBeforeExtracting) {
  struct Case {
    const char* name;
    std::function<std::function<void()>(const std::string& target)> block;  // returns the release
    const char* reason;
    const char* screenshot;
  };
  const Case cases[] = {
      {"a folder of that name",
       [](const std::string& target) {
         testenv::MakeFolders(target);
         return [target] { ::RemoveDirectoryA(target.c_str()); };
       },
       "Access denied.", "install-setupcfg-folder"},
      {"held open by another program",
       [](const std::string& target) {
         testenv::WriteFile(target, "old");
         HANDLE file = ::CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
         EXPECT_NE(file, INVALID_HANDLE_VALUE);
         return [file] { ::CloseHandle(file); };
       },
       "Access denied.", "install-setupcfg-open"},
      // As a copy over it always was; Wine run as root would write it all the same.
      {"a read-only file of that name",
       [](const std::string& target) {
         testenv::WriteFile(target, "old");
         EXPECT_TRUE(::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
         return [target] { ::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL); };
       },
       "Access denied.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallKit kit;
    kit.Write();
    const std::string target = kit.Dir() + "setup.cfg";
    testenv::MakeFolders(kit.installDir);
    std::function<void()> release = c.block(target);

    driver::Process setup = kit.Start();
    driver::Window form = kit.Form(setup);
    ASSERT_TRUE(form);
    TypeAndPressOk(form, kit.installDir);
    Confirm(setup, "OK");
    EXPECT_EQ(
        AnswerMessages(setup, c.screenshot),
        Texts{
            "The installation stopped: setup.cfg could not be copied into the install folder " +
            kit.Dir() +
            ", and the uninstaller reads its settings from that copy. Make sure the folder can be "
            "written to and that no folder, read-only file or running program holds that name "
            "there, then press OK again. The system's reason: NtSetInformationFile(" +
            target + "): " + c.reason});
    ExpectStillOpen(setup, form);
    EXPECT_FALSE(FileExists(kit.Dir() + "Books.exe")) << "nothing is extracted";
    EXPECT_FALSE(FolderExists(kit.Group()));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kit.EntryKey()));

    release();
    form.Click("OK");
    Confirm(setup, "OK");
    EXPECT_EQ(AnswerMessages(setup, "", driver::kDefaultWait), Texts{"3" + kComplete});
    EXPECT_EQ(setup.WaitExit(), 0u);
    EXPECT_EQ(Content(target), kit.Config());
  }
}

// A reinstall over an install folder whose setup.cfg and RegFile copy have been put back as
// links to files elsewhere (a user who can write the install folder can plant a hard link
// without any privilege): each copy replaces the link itself, and the files it led to keep
// every byte.
TEST(InstallTest, ReinstallReplacesLinksInPlaceOfItsCopiesAndNotWhatTheyLeadTo) {
  struct Case {
    const char* name;
    bool hardLink;
  };
  const Case cases[] = {{"symbolic links", false}, {"hard links", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallKit kit;
    kit.Write();
    DWORD code = 1;
    ASSERT_EQ(InstallAll(kit, "network", &code), Texts{"3" + kComplete});

    const std::string outside = kit.root / "outside";
    testenv::MakeFolders(outside);
    std::vector<std::unique_ptr<testenv::FolderLink>> links;
    struct Copy {
      std::string installed, canary, content;
    };
    const Copy copies[] = {
        {kit.Dir() + "setup.cfg", outside + "\\settings.ini", kit.Config()},
        {kit.Dir() + kit.regFile, outside + "\\system.reg", "REGEDIT4\r\n"},
    };
    for (const Copy& copy : copies) {
      testenv::WriteFile(copy.canary, "the user's own " + copy.canary);
      ASSERT_TRUE(::DeleteFileA(copy.installed.c_str()));
      if (c.hardLink) {
        ASSERT_TRUE(::CreateHardLinkA(copy.installed.c_str(), copy.canary.c_str(), nullptr));
      } else {
        links.push_back(std::make_unique<testenv::FolderLink>(copy.installed, copy.canary));
      }
      ASSERT_EQ(Content(copy.installed), "the user's own " + copy.canary) << "the link leads out";
    }

    EXPECT_EQ(InstallAll(kit, "network", &code), Texts{"3" + kComplete});
    EXPECT_EQ(code, 0u);
    for (const Copy& copy : copies) {
      SCOPED_TRACE(copy.installed);
      EXPECT_EQ(Content(copy.canary), "the user's own " + copy.canary);
      EXPECT_EQ(Content(copy.installed), copy.content);
      EXPECT_NE(winlib::IdentityOf(winlib::ToWide(copy.installed), true),
                winlib::IdentityOf(winlib::ToWide(copy.canary), true))
          << "the installed name still leads to the file outside";
    }
    EXPECT_EQ(driver::FolderContents(outside),
              (std::set<std::string>{"settings.ini", "system.reg"}));
  }
}

// Update mode in pass 3: a file older than its entry is replaced, a newer one kept, a missing
// one written.
TEST(InstallTest, Pass3UpdatesAReportsFolderThatHoldsOlderAndNewerFiles) {
  InstallKit kit;
  kit.dontReplace2 = "Forms.zip";
  kit.archives["Forms.zip"] = {
      {"older.txt", "from the kit"}, {"newer.txt", "from the kit"}, {"added.txt", "from the kit"}};
  kit.archiveYear["Forms.zip"] = 2010;
  kit.Write();
  testenv::MakeFolders(kit.Dir() + "Reports");
  WriteFileOfYear(kit.Dir() + "Reports\\older.txt", "the user's older", 2000);
  WriteFileOfYear(kit.Dir() + "Reports\\newer.txt", "the user's newer", 2030);

  DWORD code = 1;
  EXPECT_EQ(InstallAll(kit, "", &code), Texts{"3" + kComplete});
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(Content(kit.Dir() + "Reports\\older.txt"), "from the kit");
  EXPECT_EQ(Content(kit.Dir() + "Reports\\newer.txt"), "the user's newer");
  EXPECT_EQ(Content(kit.Dir() + "Reports\\added.txt"), "from the kit");
  EXPECT_TRUE(FolderExists(kit.Dir() + "Forms"));
}

}  // namespace
