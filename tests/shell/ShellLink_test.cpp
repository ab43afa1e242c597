#include "setup/ShellLink.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "kit/InstallNames.h"
#include "tests/common/TestEnv.h"
#include "windriver/Inspect.h"
#include "winlib/Error.h"

namespace {

class ShellLinkTest : public ::testing::Test {
 protected:
  driver::ComScope com_;
  testenv::TempDir dir_{"lnk"};
};

// Paths in the table are relative to the test's folder; "" stays empty.
struct LinkCase {
  const char* name;
  const char* target;     // TargetPath, below the test folder unless it starts with "C:"
  const char* linkName;
  const char* arguments;
  const char* linkFile;   // the file expected in the test folder
  const char* workingFolder;
};

const LinkCase kLinkCases[] = {
    {"target in a subfolder", "Books\\Bin\\Books.exe", "Books Reports", "", "Books Reports.lnk",
     "Books\\Bin\\"},
    {"arguments kept as given", "Tool.exe", "Tool", "-q /x \"a b\"", "Tool.lnk", ""},
    {"name already ending in .lnk", "Tool.exe", "Alpha.lnk", "", "Alpha.lnk.lnk", ""},
    {"equals and blanks in the name", "Tool.exe", "Run = fast", "", "Run = fast.lnk", ""},
};

TEST_F(ShellLinkTest, WritesShortcutWithTargetWorkingFolderAndArguments) {
  for (const LinkCase& c : kLinkCases) {
    SCOPED_TRACE(c.name);
    const std::string target = dir_ / c.target;
    testenv::MakeFolders(kit::ExtractFilePath(target));
    testenv::WriteFile(target, "MZ");

    CreateShellLink(target, c.linkName, c.arguments, dir_.Path());

    auto fields = driver::ReadShortcut(dir_ / c.linkFile);
    ASSERT_TRUE(fields.has_value()) << "no shortcut " << c.linkFile;
    EXPECT_EQ(fields->target, target);
    EXPECT_EQ(fields->workingFolder, dir_ / c.workingFolder);
    EXPECT_EQ(fields->arguments, c.arguments);
  }
}

TEST_F(ShellLinkTest, WorkingFolderIsTargetUpToLastBackslashOrColon) {
  struct {
    const char* name;
    std::string target;
    std::string workingFolder;
  } cases[] = {
      {"no backslash and no colon", "Tool.exe", ""},
      {"drive and colon only", "C:Tool.exe", "C:"},
      {"colon after the last backslash", dir_ / "x:Tool.exe", dir_ / "x:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::RemoveTree(dir_ / "l.lnk");
    CreateShellLink(c.target, "l", "", dir_.Path());
    auto fields = driver::ReadShortcut(dir_ / "l.lnk");
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(fields->workingFolder, c.workingFolder);
  }
}

TEST_F(ShellLinkTest, MissingLinkFolderFailsSilently) {
  const std::string folder = dir_ / "absent";
  EXPECT_NO_THROW(CreateShellLink(dir_ / "Tool.exe", "Tool", "", folder));
  EXPECT_FALSE(testenv::FolderExists(folder)) << "the folder is not created here";
  EXPECT_FALSE(testenv::FileExists(folder + "\\Tool.lnk"));
}

TEST_F(ShellLinkTest, NameTheFileSystemRefusesFailsSilently) {
  EXPECT_NO_THROW(CreateShellLink(dir_ / "Tool.exe", "a|b", "", dir_.Path()));
  EXPECT_EQ(driver::FolderContents(dir_.Path()), std::set<std::string>{});
}

// COM is initialised per thread: a thread that never called CoInitialize cannot create the
// object. The error carries the system's text for CO_E_NOTINITIALIZED where the system has one
// (Windows does; Wine's message table has no texts for COM codes) and the code otherwise.
// The texts are written out: computed with the product's own helper, a wrong helper would
// agree with itself.
TEST_F(ShellLinkTest, ThreadWithoutComRaisesTextForTheCode) {
  std::string message = "(no error)";
  std::thread worker([&] {
    try {
      CreateShellLink(dir_ / "Tool.exe", "Tool", "", dir_.Path());
    } catch (const winlib::Error& e) {
      message = e.what();
    }
  });
  worker.join();
  const bool wine = ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
  EXPECT_EQ(message, wine ? "OLE error 800401f0" : "CoInitialize has not been called.");
  EXPECT_FALSE(testenv::FileExists(dir_ / "Tool.lnk"));
}

TEST(OleErrorMessage, CodeWithoutSystemTextIsShownAsEightHexDigits) {
  const HRESULT unknown = static_cast<HRESULT>(0xA00DBEEFu);
  ASSERT_TRUE(winlib::SystemMessage(static_cast<DWORD>(unknown)).empty());
  EXPECT_EQ(OleErrorMessage(unknown), "OLE error a00dbeef");
  const HRESULT small = static_cast<HRESULT>(0x0000BEEF);
  ASSERT_TRUE(winlib::SystemMessage(static_cast<DWORD>(small)).empty());
  EXPECT_EQ(OleErrorMessage(small), "OLE error 0000beef");
}

}  // namespace
