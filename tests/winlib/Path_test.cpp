// Paths on disk: the system's full form of a name, what a name is on disk, folders made with their parents, and the temporary folder.

#include "winlib/Path.h"
#include "winlib/ProgramPath.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "tests/common/TestEnv.h"
#include "winlib/Wide.h"

namespace winlib {
namespace {

struct TextCase {
  const char* name;
  const char* input;
  const char* expected;
};

TEST(PathText, FullPathNameTakesTheSystemsForm) {
  const TextCase cases[] = {
      {"up", "C:\\Apps\\Books\\..\\Data", "C:\\Apps\\Data"},
      {"here", "C:\\Apps\\.\\Books", "C:\\Apps\\Books"},
      {"slashes", "C:/Apps/Books", "C:\\Apps\\Books"},
      {"trailing backslash stays", "C:\\Apps\\", "C:\\Apps\\"},
      {"share", "\\\\server\\share\\kit", "\\\\server\\share\\kit"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FullPathName(c.input), std::optional<std::string>(c.expected));
  }
  EXPECT_EQ(FullPathName(""), std::nullopt) << "the system has no full form of an empty name";
}

// The program's own folder from the name the loader gives its module.
TEST(PathText, ProgramFolderOfAModuleName) {
  const TextCase cases[] = {
      {"drive root", "D:\\SETUP.EXE", "D:\\"},
      {"folders", "D:\\INSTALL\\CLIENT\\SETUP.EXE", "D:\\INSTALL\\CLIENT\\"},
      {"share as Windows names it", "\\\\server\\share\\kit\\Setup.exe", "\\\\server\\share\\kit\\"},
      {"share as Wine names it", "UNC\\server\\share\\kit\\Setup.exe", "\\\\server\\share\\kit\\"},
      {"Wine's form in lower case", "unc\\server\\share\\Setup.exe", "\\\\server\\share\\"},
      {"share in the long form", "\\\\?\\UNC\\server\\share\\Setup.exe", "\\\\?\\UNC\\server\\share\\"},
      {"a folder named UNC", "C:\\UNC\\Setup.exe", "C:\\UNC\\"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FolderOfFile(PathOfModuleName(c.input)), c.expected);
  }
}

TEST(PathDisk, IsFileAndDirectoryExistsTellFilesFromFolders) {
  testenv::TempDir dir("path");
  testenv::WriteFile(dir / "file.zip", "x");
  testenv::MakeFolders(dir / "folder");
  struct Case {
    const char* name;
    std::string path;
    bool file;
    bool folder;
  } cases[] = {
      {"file", dir / "file.zip", true, false},
      {"folder", dir / "folder", false, true},
      {"folder with trailing backslash", dir / "folder\\", false, true},
      {"missing", dir / "missing.zip", false, false},
      {"wildcard", dir / "*.zip", false, false},
      {"empty", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsFile(c.path), c.file);
    EXPECT_EQ(DirectoryExists(c.path), c.folder);
  }
}

TEST(PathDisk, ForceDirectoriesMakesEveryMissingParent) {
  testenv::TempDir dir("folders");
  std::string deep = dir / "a\\b\\c";
  EXPECT_TRUE(ForceDirectories(deep + "\\"));
  EXPECT_TRUE(DirectoryExists(deep));
  EXPECT_TRUE(ForceDirectories(deep)) << "an existing folder is fine";
}

TEST(PathDisk, ForceDirectoriesSaysWhyItFailed) {
  testenv::TempDir dir("folders");
  testenv::WriteFile(dir / "file", "x");
  struct Case {
    const char* name;
    std::string path;
  } cases[] = {
      {"invalid character", dir / "bad|name\\sub"},
      {"a file in the way", dir / "file\\sub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::SetLastError(0);
    EXPECT_FALSE(ForceDirectories(c.path));
    EXPECT_NE(::GetLastError(), 0u);
    EXPECT_FALSE(DirectoryExists(c.path));
  }
}


// Read wide: a folder whose name the ANSI code page cannot spell is given as it is, where the
// ANSI call would hand back "?" for the characters it lacks.
TEST(PathDisk, TemporaryFolderIsTheSystemsWithItsTrailingBackslash) {
  testenv::TempDir dir("temp");
  const std::wstring named = ToWide(dir.Path()) + L"\\Temp \u4E2D\u0141";
  ASSERT_TRUE(::CreateDirectoryW(named.c_str(), nullptr));
  testenv::TempVariables variables(dir.Path());
  struct Case {
    const char* name;
    std::wstring tmp;
    std::wstring expected;
  } cases[] = {
      {"a plain folder", ToWide(dir.Path()), ToWide(dir.Path()) + L"\\"},
      {"a trailing backslash is not doubled", ToWide(dir.Path()) + L"\\", ToWide(dir.Path()) + L"\\"},
      {"a name outside the code page", named, named + L"\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::SetEnvironmentVariableW(L"TMP", c.tmp.c_str());
    EXPECT_EQ(TemporaryFolder(), c.expected);
  }
  // Longer than the system takes a path to be: no folder, and the system's reason.
  ::SetEnvironmentVariableW(L"TMP", (L"C:\\" + std::wstring(300, L'x')).c_str());
  ::SetLastError(0);
  EXPECT_EQ(TemporaryFolder(), L"");
  EXPECT_NE(::GetLastError(), 0u);
  ::RemoveDirectoryW(named.c_str());
}

}  // namespace
}  // namespace winlib
