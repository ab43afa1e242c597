// Which entry of the main archive Setup and the checker take for the uninstaller: the one the
// engine writes as Uninstall.Exe directly in the install folder, in any letter case.
#include "kit/MainArchive.h"

#include <gtest/gtest.h>

namespace {

TEST(MainArchiveTest, TheUninstallerIsAFileAtTheTop) {
  struct Case {
    const char* name;
    const char* entry;
    bool uninstaller;
  };
  const Case cases[] = {
      {"as the entry names it", "Uninstall.Exe", true},
      {"lower case", "uninstall.exe", true},
      {"upper case", "UNINSTALL.EXE", true},
      {"in a folder", "Bin/Uninstall.exe", false},
      {"in a folder, with a backslash", "Bin\\Uninstall.exe", false},
      {"a folder of that name", "Uninstall.exe/", false},
      {"climbing out", "../Uninstall.exe", false},
      {"rooted", "/Uninstall.exe", false},
      {"a trailing dot, which the engine refuses", "Uninstall.exe.", false},
      {"another name", "Uninstaller.exe", false},
      {"a dotless i beyond ASCII", "Un\xC4\xB1nstall.exe", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kit::IsTopUninstaller(c.entry), c.uninstaller);
  }
}

}  // namespace
