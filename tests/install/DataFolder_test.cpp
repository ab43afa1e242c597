// A data pass's folder judged on disk: the install folder and a real folder in it pass; a
// link, a folder above, a file and a missing folder are refused with the reason the user is
// shown; and a judged folder cannot be renamed away while it is held.
#include "setup/DataFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "tests/common/FolderLink.h"
#include "tests/common/TestEnv.h"
#include "winlib/Error.h"

namespace {

TEST(DataFolderTest, OnlyTheInstallFolderAndRealFoldersInItPass) {
  struct Case {
    const char* name;
    const char* folder;  // below the install folder
    std::string refusal;
  };
  testenv::TempDir root("datafolder");
  const std::string install = root / "Apps\\Books";
  const Case cases[] = {
      {"the install folder itself", "", ""},
      {"the install folder by \".\"", ".", ""},
      {"a real folder", "Data", ""},
      {"a real folder named in another letter case than the disk's", "DATA", ""},
      {"a folder named with trailing dots", "Data..", ""},
      {"a link to a folder elsewhere", "Linked", "is a link to another place"},
      {"the folder above", "..", "is not inside the install folder " + install},
      {"a file", "Notes.txt", "is not a folder"},
      {"a folder that is not there", "Missing",
       "cannot be opened: " + winlib::SystemMessage(ERROR_FILE_NOT_FOUND)},
  };
  testenv::MakeFolders(install + "\\Data");
  testenv::MakeFolders(root / "Outside");
  testenv::WriteFile(install + "\\Notes.txt", "a file");
  testenv::FolderLink link(install + "\\Linked", root / "Outside");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDataFolder folder(install + "\\", c.folder);
    EXPECT_EQ(folder.Path(), install + "\\" + c.folder);
    EXPECT_EQ(folder.Refusal(), c.refusal);
  }
}

// The extraction writes by path, so the folder judged must still be the one the path names
// when it writes: held, it cannot be renamed and something else put in its place.
TEST(DataFolderTest, AHeldFolderCannotBeRenamedAway) {
  testenv::TempDir root("datafolder");
  const std::string install = root / "Apps\\Books";
  testenv::MakeFolders(install + "\\Data");
  const std::string moved = install + "\\Moved";
  {
    TDataFolder held(install + "\\", "Data");
    ASSERT_EQ(held.Refusal(), "");
    EXPECT_FALSE(::MoveFileA((install + "\\Data").c_str(), moved.c_str()));
    EXPECT_FALSE(testenv::FolderExists(moved));
  }
  EXPECT_TRUE(::MoveFileA((install + "\\Data").c_str(), moved.c_str())) << "once it is let go";
}

}  // namespace
