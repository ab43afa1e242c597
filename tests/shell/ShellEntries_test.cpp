#include "setup/ShellEntries.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>
#include <vector>

#include <windows.h>
#include <shlobj.h>

#include "kit/KitFiles.h"
#include "setup/SetupSettings.h"
#include "tests/common/TestEnv.h"
#include "tests/common/TestRegistry.h"
#include "windriver/Inspect.h"
#include "windriver/WindowDriver.h"
#include "winlib/Error.h"
#include "winlib/Owner.h"
#include "winlib/ui/Application.h"

namespace {

// Written out rather than taken from the product: a wrong key there must not go unseen.
const std::string kEntryParent = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

using testenv::RawText;
using testenv::RawValue;
using testenv::ReadRaw;
using testenv::WriteRaw;

std::string ErrorText(const std::function<void()>& action) {
  try {
    action();
  } catch (const winlib::Error& e) {
    return e.what();
  }
  return "(no error)";
}

// Each test points the current user's Programs folder at a folder of its own, installs to a
// folder whose path has blanks in it, and uses uninstall entries under names of its own.
class ShellEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    programs_ = dir_ / "Start Menu\\Programs";
    testenv::MakeFolders(programs_);
    SetPrograms(RawText(REG_SZ, programs_));

    testenv::MakeFolders(dir_ / "Source");
    testenv::MakeFolders(dir_ / "My Apps\\Books");
    SetupSettings = TSetupSettings{};
    SetupSettings.SourceDir = dir_ / "Source\\";
    SetupSettings.InstallDir = dir_ / "My Apps\\Books\\";
    NewApp();
  }

  void TearDown() override {
    for (const std::string& app : apps_) {
      if (app.empty()) continue;  // that would be the Uninstall key itself
      ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, (kEntryParent + app).c_str());
    }
    SetupSettings = TSetupSettings{};
  }

  void SetPrograms(const RawValue& value) { programsValue_.Write(value); }

  // A fresh AppName, its uninstall entry removed again after the test. The Programs value is
  // pointed at the test's folder again too: Wine's shell (the desktop process among others)
  // rewrites Shell Folders from its own folder settings now and then, as Windows' shell may.
  void NewApp() {
    SetupSettings.AppName = testenv::UniqueName("Shell Test ");
    apps_.push_back(SetupSettings.AppName);
    if (!programs_.empty()) SetPrograms(RawText(REG_SZ, programs_));
  }

  // `icons` is the text after the [Icons] header; nullptr writes no Setup.Cfg at all.
  void WriteConfig(const char* icons) {
    const std::string path = SetupSettings.SourceDir + kit::kSetupCfg;
    ::DeleteFileA(path.c_str());
    if (icons != nullptr) {
      testenv::WriteFile(path, std::string("[Settings]\r\nAppName=ignored here\r\n[Icons]\r\n") +
                                   icons + "[UnRegistry]\r\nRootKey=\r\n");
    }
  }

  std::string GroupFolder() const { return programs_ + "\\" + SetupSettings.AppName; }
  std::string EntryKey() const { return kEntryParent + SetupSettings.AppName; }

  // The two values as a user of the system's program list sees them.
  void ExpectUninstallEntry() {
    const RawValue name = ReadRaw(HKEY_LOCAL_MACHINE, EntryKey(), "DisplayName");
    const RawValue command = ReadRaw(HKEY_LOCAL_MACHINE, EntryKey(), "UninstallString");
    ASSERT_TRUE(name.present && command.present);
    EXPECT_EQ(name.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(name.Text(), SetupSettings.AppName);
    EXPECT_EQ(name.data.size(), SetupSettings.AppName.size() + 1) << "terminating zero counted";
    EXPECT_EQ(command.type, static_cast<DWORD>(REG_SZ));
    const std::string quoted = "\"" + SetupSettings.InstallDir + "Uninstall.Exe\"";
    EXPECT_EQ(command.Text(), quoted);
    EXPECT_EQ(command.data.size(), quoted.size() + 1);
  }

  driver::ComScope com_;
  testenv::TempDir dir_{"shell"};
  testenv::ProgramsValue programsValue_;
  std::string programs_;
  std::vector<std::string> apps_;
};

struct Shortcut {
  const char* file;           // in the program group folder
  const char* target;         // below the install folder
  const char* workingFolder;  // below the install folder
};

struct IconsCase {
  const char* name;
  const char* icons;  // nullptr: no Setup.Cfg
  std::vector<Shortcut> shortcuts;
};

const IconsCase kIconsCases[] = {
    {"target in a subfolder", "Bin\\Books.exe=Books Reports\r\n",
     {{"Books Reports.lnk", "Bin\\Books.exe", "Bin\\"}}},
    {"equals sign inside the name", "Tools\\Run.exe=Run = fast\r\n",
     {{"Run = fast.lnk", "Tools\\Run.exe", "Tools\\"}}},
    {"backslash in the name leaves that one out", "A.exe=Sub\\Alpha\r\nB.exe=Beta\r\n",
     {{"Beta.lnk", "B.exe", ""}}},
    {"repeated key and empty value", "A.EXE=First\r\nC.exe=\r\nB.exe=Beta\r\na.exe=Second\r\n",
     {{"First.lnk", "a.exe", ""}, {"Beta.lnk", "B.exe", ""}}},
    {"name already ending in .lnk", "A.exe=Alpha.lnk\r\n", {{"Alpha.lnk.lnk", "A.exe", ""}}},
    // A target the uninstaller would not delete again gets no shortcut, nor one through a
    // drive; the lines after it still do.
    {"target leading out of the install folder", "..\\Outside.exe=Outside\r\nC:\\x.exe=Drive\r\nB.exe=Beta\r\n",
     {{"Beta.lnk", "B.exe", ""}}},
    {"empty section", "", {}},
    {"no configuration file", nullptr, {}},
};

TEST_F(ShellEntriesTest, MakesGroupShortcutsAndUninstallEntry) {
  for (const IconsCase& c : kIconsCases) {
    SCOPED_TRACE(c.name);
    NewApp();
    WriteConfig(c.icons);

    InstallShellEntries();

    ASSERT_TRUE(testenv::FolderExists(GroupFolder()));
    std::set<std::string> expectedFiles;
    for (const Shortcut& s : c.shortcuts) {
      SCOPED_TRACE(s.file);
      expectedFiles.insert(s.file);
      auto fields = driver::ReadShortcut(GroupFolder() + "\\" + s.file);
      ASSERT_TRUE(fields.has_value());
      EXPECT_EQ(fields->target, SetupSettings.InstallDir + s.target);
      EXPECT_EQ(fields->workingFolder, SetupSettings.InstallDir + s.workingFolder);
      EXPECT_EQ(fields->arguments, "");
    }
    EXPECT_EQ(driver::FolderContents(GroupFolder()), expectedFiles);
    ExpectUninstallEntry();
  }
}

TEST_F(ShellEntriesTest, SecondRunReplacesOwnValuesAndShortcutsAndKeepsOthers) {
  WriteRaw(HKEY_LOCAL_MACHINE, EntryKey(), "DisplayName", RawText(REG_SZ, "Old Name"));
  WriteRaw(HKEY_LOCAL_MACHINE, EntryKey(), "UninstallString",
           RawText(REG_SZ, "C:\\Old\\Uninstall.Exe"));
  WriteRaw(HKEY_LOCAL_MACHINE, EntryKey(), "Publisher", RawText(REG_SZ, "Someone Else"));
  WriteConfig("Books.exe=Books\r\n");
  SetupSettings.InstallDir = dir_ / "Old\\";
  InstallShellEntries();

  SetupSettings.InstallDir = dir_ / "My Apps\\Books\\";
  SetPrograms(RawText(REG_SZ, programs_));
  InstallShellEntries();

  ExpectUninstallEntry();
  EXPECT_EQ(ReadRaw(HKEY_LOCAL_MACHINE, EntryKey(), "Publisher").Text(), "Someone Else");
  auto fields = driver::ReadShortcut(GroupFolder() + "\\Books.lnk");
  ASSERT_TRUE(fields.has_value());
  EXPECT_EQ(fields->target, SetupSettings.InstallDir + "Books.exe");
}

// The current user's StartUp folder as the shell knows it, and the Programs folder above it.
std::string StartupFolder() {
  char path[MAX_PATH] = "";
  ::SHGetFolderPathA(nullptr, CSIDL_STARTUP, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

// What the uninstaller would refuse to remove again is not made: a plain box says why, and
// neither the Programs folder nor the Uninstall key gets anything.
TEST_F(ShellEntriesTest, RefusesWhatTheUninstallerWouldNotRemoveAgain) {
  const std::string uninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  const RawValue savedName = ReadRaw(HKEY_LOCAL_MACHINE, uninstallKey, "DisplayName");
  const std::string startup = StartupFolder();
  ASSERT_FALSE(startup.empty());
  testenv::MakeFolders(startup);
  const std::string startupPrograms = startup.substr(0, startup.find_last_of('\\'));
  const std::string canary = startup + "\\canary " + testenv::UniqueName("c") + ".txt";
  testenv::WriteFile(canary, "kept");
  const std::set<std::string> startupBefore = driver::FolderContents(startup);
  winlib::ui::Application.SetTitle("Setup");  // as Setup.exe titles it
  struct Case {
    const char* name;
    std::string appName;
    std::string programs;
    std::string text;
  };
  const std::string nothing = "Nothing was installed: ";
  // Longer than a folder's name may be, and than a registry key's: once found only by the
  // failing write of the uninstall entry, after the files were in place.
  const std::string tooLong(300, 'x');
  const std::string cannotName = ", so it cannot name the Start-menu folder and the uninstall entry.";
  const Case cases[] = {
      {"empty AppName", "", programs_, nothing + "the application name \"\" is empty" + cannotName},
      {"AppName ..", "..", programs_,
       nothing + "the application name \"..\" is made of dots only" + cannotName},
      {"AppName *", "*", programs_, nothing + "the application name \"*\" holds a wildcard" + cannotName},
      {"AppName with a backslash", "Books\\..\\..", programs_,
       nothing + "the application name \"Books\\..\\..\" holds \"\\\" or \"/\"" + cannotName},
      {"AppName too long for a folder", tooLong, programs_,
       nothing + "the Start-menu folder " + programs_ + "\\" + tooLong + " cannot be made: " + programs_ + "\\" +
           tooLong + " is longer than Windows allows: " + std::to_string(programs_.size() + 1 + tooLong.size()) +
           " characters."},
      // Another spelling of the folder the shell keeps, found by what it is on disk.
      {"AppName StartUp in the shell's Programs folder", "STARTUP", startupPrograms,
       nothing + "the Start-menu folder " + startupPrograms + "\\STARTUP cannot be the "
                 "application's own: it is, or holds, the folder " + startup +
                 ", which Windows or a user keeps."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupSettings.AppName = c.appName;
    SetPrograms(RawText(REG_SZ, c.programs));
    const std::set<std::string> programsBefore = driver::FolderContents(c.programs);
    WriteConfig("Books.exe=Books\r\n..\\..\\Escaped.exe=..\\..\\Escaped\r\n");
    bool made = true;
    std::thread worker([&] { made = InstallShellEntries(); });
    driver::Window box = driver::Window::WaitFor("Setup");
    if (box) {
      EXPECT_EQ(box.MessageText(), c.text);
      EXPECT_EQ(box.ButtonTexts(), std::vector<std::string>{"OK"});
      box.Click("OK");
    } else {
      ADD_FAILURE() << "no box";
    }
    worker.join();
    EXPECT_FALSE(made);
    EXPECT_EQ(driver::FolderContents(c.programs), programsBefore) << "nothing in Programs";
    EXPECT_EQ(driver::FolderContents(startup), startupBefore) << "nothing in StartUp";
    EXPECT_EQ(ReadRaw(HKEY_LOCAL_MACHINE, uninstallKey, "DisplayName").data, savedName.data);
    if (!c.appName.empty()) {
      winlib::RegKey entry;
      EXPECT_NE(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, EntryKey().c_str(), 0, KEY_READ, entry.receive()),
                ERROR_SUCCESS);
    }
  }
  EXPECT_EQ(testenv::ReadFile(canary), "kept");
  ::DeleteFileA(canary.c_str());
}

// Without a Programs folder the uninstaller could find, only the shortcuts are missing: the
// user is told, and the uninstall entry is written.
TEST_F(ShellEntriesTest, ProgramsValueMissingOrNotAFullPathMakesTheEntryWithoutShortcuts) {
  winlib::ui::Application.SetTitle("Setup");
  struct Case {
    const char* name;
    RawValue programs;
    std::string text;
  };
  const std::string none = "No Start-menu shortcuts were made: ";
  const Case cases[] = {
      {"no Programs value", RawValue{}, none + "the registry names no Start-menu Programs folder."},
      {"relative Programs value", RawText(REG_SZ, "Start Menu\\Programs"),
       none + "the registry's Start-menu Programs folder is not a full path."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewApp();
    SetPrograms(c.programs);
    WriteConfig("Books.exe=Books\r\n");
    bool made = false;
    std::thread worker([&] { made = InstallShellEntries(); });
    driver::Window box = driver::Window::WaitFor("Setup");
    if (box) {
      EXPECT_EQ(box.MessageText(), c.text);
      box.Click("OK");
    } else {
      ADD_FAILURE() << "no box";
    }
    worker.join();
    EXPECT_TRUE(made);
    ExpectUninstallEntry();
    EXPECT_EQ(driver::FolderContents(programs_), std::set<std::string>{}) << "no group anywhere";
  }
}

// A shortcut's name may lead into the group's subfolders, never out of the group.
TEST_F(ShellEntriesTest, ShortcutNameThatLeavesTheGroupMakesNoShortcut) {
  WriteConfig("Books.exe=Books\r\nOut.exe=..\\Out\r\nStream.exe=Books:Stream\r\n");
  EXPECT_TRUE(InstallShellEntries());
  EXPECT_EQ(driver::FolderContents(GroupFolder()), std::set<std::string>{"Books.lnk"});
  EXPECT_EQ(driver::FolderContents(programs_), std::set<std::string>{SetupSettings.AppName});
  ExpectUninstallEntry();
}

TEST_F(ShellEntriesTest, MissingProgramsFolderStillWritesEntry) {
  programs_ = dir_ / "Absent\\Programs";
  SetPrograms(RawText(REG_SZ, programs_));
  WriteConfig("Books.exe=Books\r\n");

  EXPECT_NO_THROW(InstallShellEntries());

  EXPECT_FALSE(testenv::FolderExists(dir_ / "Absent")) << "only one level is created";
  ExpectUninstallEntry();
}

// A failing CreateShellLink (here: a thread without COM) ends the routine at the first entry:
// the group folder made before stays, no shortcut is made and no uninstall entry is written.
TEST_F(ShellEntriesTest, ShortcutErrorEndsRoutineBeforeUninstallEntry) {
  WriteConfig("A.exe=Alpha\r\nB.exe=Beta\r\n");
  std::string message = "(no error)";
  std::thread worker([&] { message = ErrorText([] { InstallShellEntries(); }); });
  worker.join();

  const bool wine = ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
  EXPECT_EQ(message, wine ? "OLE error 800401f0" : "CoInitialize has not been called.");
  EXPECT_TRUE(testenv::FolderExists(GroupFolder()));
  EXPECT_EQ(driver::FolderContents(GroupFolder()), std::set<std::string>{});
  winlib::RegKey entry;
  EXPECT_NE(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, EntryKey().c_str(), 0, KEY_READ, entry.receive()),
            ERROR_SUCCESS);
}

// A key name longer than the registry allows cannot be created; the failed open is only seen
// when the first value is written.
TEST_F(ShellEntriesTest, ProgramsValueOfOtherTypeRaisesBeforeAnythingIsMade) {
  SetPrograms(testenv::RawNumber(7));
  WriteConfig("Books.exe=Books\r\n");

  EXPECT_EQ(ErrorText([] { InstallShellEntries(); }), "Invalid data type for 'Programs'");

  winlib::RegKey entry;
  EXPECT_NE(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, EntryKey().c_str(), 0, KEY_READ, entry.receive()),
            ERROR_SUCCESS);
}

TEST_F(ShellEntriesTest, ProgramsFolderIsTakenAsStored) {
  // Set so that an expansion of the value would be visible.
  ::SetEnvironmentVariableA("WST_SHELL_VAR", "expanded");
  struct {
    const char* name;
    RawValue value;
    std::string expected;
  } cases[] = {
      {"REG_SZ with trailing backslash", RawText(REG_SZ, "C:\\Menu\\Programs\\"),
       "C:\\Menu\\Programs\\"},
      {"REG_EXPAND_SZ not expanded", RawText(REG_EXPAND_SZ, "%WST_SHELL_VAR%\\Programs"),
       "%WST_SHELL_VAR%\\Programs"},
      {"absent", RawValue{}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetPrograms(c.value);
    EXPECT_EQ(winlib::ProgramsFolder(), c.expected);
  }
  ::SetEnvironmentVariableA("WST_SHELL_VAR", nullptr);
}

}  // namespace
