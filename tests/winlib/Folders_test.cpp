// The folder helpers behind the folder dialog: path text rules, and folder creation and
// listing against the real file system.

#include "winlib/ui/Folders.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/common/TestEnv.h"

namespace winlib::ui {
namespace {

struct TextCase {
  const char* name;
  const char* input;
  const char* expected;
};

TEST(FolderText, ExcludeTrailingBackslashKeepsRoots) {
  const TextCase cases[] = {
      {"folder", "C:\\Apps\\", "C:\\Apps"},
      {"several", "C:\\Apps\\\\", "C:\\Apps"},
      {"none", "C:\\Apps", "C:\\Apps"},
      {"drive root", "C:\\", "C:\\"},
      {"root of current drive", "\\", "\\"},
      {"share", "\\\\server\\share\\", "\\\\server\\share"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExcludeTrailingBackslash(c.input), c.expected);
  }
}

TEST(FolderText, ParentFolderStopsAtTheRoot) {
  const TextCase cases[] = {
      {"two levels", "C:\\Apps\\Books", "C:\\Apps"},
      {"trailing backslash", "C:\\Apps\\Books\\", "C:\\Apps"},
      {"below the root", "C:\\Apps", "C:\\"},
      {"root", "C:\\", "C:\\"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParentFolder(c.input), c.expected);
  }
}

TEST(FolderText, ResolveFolderIsRelativeToTheFolderShown) {
  const TextCase cases[] = {
      {"name", "Books", "C:\\Apps\\Books"},
      {"nested", "Books\\2024\\", "C:\\Apps\\Books\\2024"},
      {"up", "..", "C:\\"},
      {"absolute", "D:\\Data\\", "D:\\Data"},
      {"share", "\\\\server\\share\\kit", "\\\\server\\share\\kit"},
      {"far up", "..\\..\\..", "C:\\"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ResolveFolder("C:\\Apps", c.input), c.expected);
  }
}

TEST(FolderDisk, ForceDirectoriesMakesEveryMissingParent) {
  testenv::TempDir dir("folders");
  std::string deep = dir / "a\\b\\c";
  EXPECT_TRUE(ForceDirectories(deep + "\\"));
  EXPECT_TRUE(DirectoryExists(deep));
  EXPECT_TRUE(ForceDirectories(deep)) << "an existing folder is fine";
}

TEST(FolderDisk, ForceDirectoriesSaysWhyItFailed) {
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

TEST(FolderDisk, SubFoldersAreSortedWithoutCaseAndOnlyFolders) {
  testenv::TempDir dir("folders");
  for (const char* name : {"beta", "Alpha", "gamma"}) testenv::MakeFolders(dir / name);
  testenv::WriteFile(dir / "delta.txt", "x");
  EXPECT_EQ(SubFolders(dir.Path()), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  EXPECT_EQ(SubFolders(dir.Path() + "\\"), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  EXPECT_TRUE(SubFolders(dir / "missing").empty());
}

}  // namespace
}  // namespace winlib::ui
