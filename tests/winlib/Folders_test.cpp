// The folder dialog's own helpers: a typed name taken against the folder shown, and the
// listing of subfolders against the real file system.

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
