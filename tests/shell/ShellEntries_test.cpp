#include "setup/ShellEntries.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "setup/SetupSettings.h"
#include "tests/common/TestEnv.h"
#include "tests/common/ShortcutReader.h"
#include "winlib/Error.h"
#include "winlib/Owner.h"
#include "winlib/ui/Application.h"
#include "tests/driver/WindowDriver.h"

namespace {

const char* const kShellFolders =
    "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// A registry value exactly as stored, so a test can put back what it found.
struct RawValue {
  bool present = false;
  DWORD type = 0;
  std::vector<BYTE> data;

  std::string Text() const {  // REG_SZ data without its terminating zero
    std::string text(data.begin(), data.end());
    if (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
  }
};

RawValue ReadRaw(HKEY root, const std::string& key, const char* name) {
  RawValue value;
  winlib::RegKey opened;
  if (::RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, opened.receive()) != ERROR_SUCCESS) {
    return value;
  }
  DWORD size = 0;
  if (::RegQueryValueExA(opened.get(), name, nullptr, &value.type, nullptr, &size) !=
      ERROR_SUCCESS) {
    return value;
  }
  value.data.resize(size);
  value.present = ::RegQueryValueExA(opened.get(), name, nullptr, &value.type,
                                     value.data.data(), &size) == ERROR_SUCCESS;
  value.data.resize(size);
  return value;
}

void WriteRaw(HKEY root, const std::string& key, const char* name, const RawValue& value) {
  winlib::RegKey opened;
  ASSERT_EQ(::RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              opened.receive(), nullptr),
            ERROR_SUCCESS);
  if (value.present) {
    ::RegSetValueExA(opened.get(), name, 0, value.type, value.data.data(),
                     static_cast<DWORD>(value.data.size()));
  } else {
    ::RegDeleteValueA(opened.get(), name);
  }
}

RawValue Text(DWORD type, const std::string& text) {
  RawValue value{true, type, {}};
  value.data.assign(text.begin(), text.end());
  value.data.push_back(0);
  return value;
}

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
    ::CoInitialize(nullptr);
    savedPrograms_ = ReadRaw(HKEY_CURRENT_USER, kShellFolders, "Programs");
    programs_ = dir_ / "Start Menu\\Programs";
    testenv::MakeFolders(programs_);
    SetPrograms(Text(REG_SZ, programs_));

    testenv::MakeFolders(dir_ / "Source");
    testenv::MakeFolders(dir_ / "My Apps\\Books");
    SetupSettings = TSetupSettings{};
    SetupSettings.SourceDir = dir_ / "Source\\";
    SetupSettings.InstallDir = dir_ / "My Apps\\Books\\";
    NewApp();
  }

  void TearDown() override {
    WriteRaw(HKEY_CURRENT_USER, kShellFolders, "Programs", savedPrograms_);
    for (const std::string& app : apps_) {
      if (app.empty()) continue;  // that would be the Uninstall key itself
      ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kUninstallKey) + app).c_str());
    }
    SetupSettings = TSetupSettings{};
    ::CoUninitialize();
  }

  void SetPrograms(const RawValue& value) {
    WriteRaw(HKEY_CURRENT_USER, kShellFolders, "Programs", value);
  }

  // A fresh AppName, its uninstall entry removed again after the test. The Programs value is
  // pointed at the test's folder again too: Wine's shell (the desktop process among others)
  // rewrites Shell Folders from its own folder settings now and then, as Windows' shell may.
  void NewApp() {
    SetupSettings.AppName = testenv::UniqueName("Shell Test ");
    apps_.push_back(SetupSettings.AppName);
    if (!programs_.empty()) SetPrograms(Text(REG_SZ, programs_));
  }

  // `icons` is the text after the [Icons] header; nullptr writes no Setup.Cfg at all.
  void WriteConfig(const char* icons) {
    const std::string path = SetupSettings.SourceDir + kSetupCfg;
    ::DeleteFileA(path.c_str());
    if (icons != nullptr) {
      testenv::WriteFile(path, std::string("[Settings]\r\nAppName=ignored here\r\n[Icons]\r\n") +
                                   icons + "[UnRegistry]\r\nRootKey=\r\n");
    }
  }

  std::string GroupFolder() const { return programs_ + "\\" + SetupSettings.AppName; }
  std::string EntryKey() const { return std::string(kUninstallKey) + SetupSettings.AppName; }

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

  testenv::TempDir dir_{"shell"};
  std::string programs_;
  RawValue savedPrograms_;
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
      auto fields = shelltest::ReadShortcut(GroupFolder() + "\\" + s.file);
      ASSERT_TRUE(fields.has_value());
      EXPECT_EQ(fields->target, SetupSettings.InstallDir + s.target);
      EXPECT_EQ(fields->workingFolder, SetupSettings.InstallDir + s.workingFolder);
      EXPECT_EQ(fields->arguments, "");
    }
    EXPECT_EQ(shelltest::FolderContents(GroupFolder()), expectedFiles);
    ExpectUninstallEntry();
  }
}

TEST_F(ShellEntriesTest, SecondRunReplacesOwnValuesAndShortcutsAndKeepsOthers) {
  WriteRaw(HKEY_LOCAL_MACHINE, EntryKey(), "DisplayName", Text(REG_SZ, "Old Name"));
  WriteRaw(HKEY_LOCAL_MACHINE, EntryKey(), "UninstallString", Text(REG_SZ, "C:\\Old\\Uninstall.Exe"));
  WriteRaw(HKEY_LOCAL_MACHINE, EntryKey(), "Publisher", Text(REG_SZ, "Someone Else"));
  WriteConfig("Books.exe=Books\r\n");
  SetupSettings.InstallDir = dir_ / "Old\\";
  InstallShellEntries();

  SetupSettings.InstallDir = dir_ / "My Apps\\Books\\";
  SetPrograms(Text(REG_SZ, programs_));
  InstallShellEntries();

  ExpectUninstallEntry();
  EXPECT_EQ(ReadRaw(HKEY_LOCAL_MACHINE, EntryKey(), "Publisher").Text(), "Someone Else");
  auto fields = shelltest::ReadShortcut(GroupFolder() + "\\Books.lnk");
  ASSERT_TRUE(fields.has_value());
  EXPECT_EQ(fields->target, SetupSettings.InstallDir + "Books.exe");
}

// What the uninstaller would refuse to remove again is not made: a plain box says why, and
// neither the Programs folder nor the Uninstall key gets anything.
TEST_F(ShellEntriesTest, RefusesAnAppNameTheUninstallerRefusesAndAMissingProgramsValue) {
  std::string uninstallKey = kUninstallKey;
  uninstallKey.pop_back();
  const RawValue savedName = ReadRaw(HKEY_LOCAL_MACHINE, uninstallKey, "DisplayName");
  const std::string programs = programs_;
  winlib::ui::Application.SetTitle("Setup");  // as Setup.exe titles it
  struct Case {
    const char* name;
    std::string appName;
    bool programsValue;
    std::string text;
  };
  const std::string made = "No Start-menu shortcuts and no uninstall entry were made: ";
  const Case cases[] = {
      {"empty AppName", "", true,
       made + "the application name \"\" is empty, so it cannot name their folder and key."},
      {"AppName ..", "..", true,
       made + "the application name \"..\" is made of dots only, so it cannot name their folder and key."},
      {"AppName *", "*", true,
       made + "the application name \"*\" holds a wildcard, so it cannot name their folder and "
              "key."},
      {"AppName with a backslash", "Books\\..\\..", true,
       made + "the application name \"Books\\..\\..\" holds \"\\\" or \"/\", so it cannot name "
              "their folder and key."},
      {"no Programs value", "Books", false,
       made + "the registry names no Start-menu Programs folder."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupSettings.AppName = c.appName;
    SetPrograms(c.programsValue ? Text(REG_SZ, programs) : RawValue{});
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
    EXPECT_EQ(shelltest::FolderContents(programs), std::set<std::string>{}) << "nothing in Programs";
    EXPECT_EQ(ReadRaw(HKEY_LOCAL_MACHINE, uninstallKey, "DisplayName").data, savedName.data);
    if (!c.appName.empty()) {
      winlib::RegKey entry;
      EXPECT_NE(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, EntryKey().c_str(), 0, KEY_READ, entry.receive()),
                ERROR_SUCCESS);
    }
  }
}

// A shortcut's name may lead into the group's subfolders, never out of the group.
TEST_F(ShellEntriesTest, ShortcutNameThatLeavesTheGroupMakesNoShortcut) {
  WriteConfig("Books.exe=Books\r\nOut.exe=..\\Out\r\nStream.exe=Books:Stream\r\n");
  EXPECT_TRUE(InstallShellEntries());
  EXPECT_EQ(shelltest::FolderContents(GroupFolder()), std::set<std::string>{"Books.lnk"});
  EXPECT_EQ(shelltest::FolderContents(programs_), std::set<std::string>{SetupSettings.AppName});
  ExpectUninstallEntry();
}

TEST_F(ShellEntriesTest, MissingProgramsFolderStillWritesEntry) {
  programs_ = dir_ / "Absent\\Programs";
  SetPrograms(Text(REG_SZ, programs_));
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

  EXPECT_NE(message, "(no error)");
  EXPECT_TRUE(testenv::FolderExists(GroupFolder()));
  EXPECT_EQ(shelltest::FolderContents(GroupFolder()), std::set<std::string>{});
  winlib::RegKey entry;
  EXPECT_NE(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, EntryKey().c_str(), 0, KEY_READ, entry.receive()),
            ERROR_SUCCESS);
}

// A key name longer than the registry allows cannot be created; the failed open is only seen
// when the first value is written.
TEST_F(ShellEntriesTest, UninstallKeyThatCannotBeCreatedFailsOnFirstWrite) {
  SetupSettings.AppName = std::string(300, 'x');
  apps_.push_back(SetupSettings.AppName);
  WriteConfig("Books.exe=Books\r\n");

  EXPECT_EQ(ErrorText([] { InstallShellEntries(); }), "Failed to set data for 'DisplayName'");
}

TEST_F(ShellEntriesTest, ProgramsValueOfOtherTypeRaisesBeforeAnythingIsMade) {
  const DWORD number = 7;
  RawValue dword{true, REG_DWORD, {}};
  dword.data.assign(reinterpret_cast<const BYTE*>(&number),
                    reinterpret_cast<const BYTE*>(&number) + sizeof number);
  SetPrograms(dword);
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
      {"REG_SZ with trailing backslash", Text(REG_SZ, "C:\\Menu\\Programs\\"), "C:\\Menu\\Programs\\"},
      {"REG_EXPAND_SZ not expanded", Text(REG_EXPAND_SZ, "%WST_SHELL_VAR%\\Programs"),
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
