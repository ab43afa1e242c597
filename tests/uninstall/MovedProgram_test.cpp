// The running uninstaller moved into its relay folder and back through handles: it goes back
// only into the very folder it came from. A link or another folder put in that folder's place
// receives nothing, and a folder that is gone leaves it in the relay folder.
#include <windows.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/common/FolderLink.h"
#include "tests/common/TestEnv.h"
#include "uninstall/MovedProgram.h"
#include "winlib/Owner.h"

namespace {

using testenv::FileExists;

enum class Meanwhile { Nothing, FolderGone, LinkInItsPlace, AnotherFolderInItsPlace };

struct PutBackCase {
  const char* name;
  Meanwhile meanwhile;
  bool back;            // the program is in the install folder again
  const char* problem;  // part of what PutBack says; empty: it says nothing
};

TEST(MovedProgramTest, GoesBackOnlyIntoTheFolderItCameFrom) {
  const PutBackCase cases[] = {
      {"the folder stays", Meanwhile::Nothing, true, ""},
      {"the folder is gone", Meanwhile::FolderGone, false, ""},
      {"a link in its place", Meanwhile::LinkInItsPlace, false, "is a link to another place"},
      {"another folder in its place", Meanwhile::AnotherFolderInItsPlace, false,
       "is another folder than the one the uninstaller was moved from"},
  };
  for (const PutBackCase& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir dir("moved");
    const std::string app = dir / "App", relay = dir / "relay", outside = dir / "outside";
    for (const std::string& folder : {app, relay, outside}) {
      ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr)) << folder;
    }
    testenv::WriteFile(app + "\\Uninstall.exe", "program");
    testenv::WriteFile(outside + "\\canary.txt", "canary");
    winlib::FileHandle hold(::CreateFileA(relay.c_str(), FILE_LIST_DIRECTORY,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(hold);
    std::optional<testenv::FolderLink> link;  // goes before the folders do
    {
      MovedProgram program(app + "\\Uninstall.exe", hold.get(), L"relay.exe");
      ASSERT_TRUE(program.Moved()) << program.Problem();
      EXPECT_FALSE(FileExists(app + "\\Uninstall.exe"));
      EXPECT_TRUE(FileExists(relay + "\\relay.exe"));
      if (c.meanwhile == Meanwhile::FolderGone) {
        ASSERT_TRUE(::RemoveDirectoryA(app.c_str()));
      } else if (c.meanwhile != Meanwhile::Nothing) {
        ASSERT_TRUE(::MoveFileA(app.c_str(), (app + ".away").c_str()));
        if (c.meanwhile == Meanwhile::LinkInItsPlace) {
          link.emplace(app, outside);
        } else {
          ASSERT_TRUE(::CreateDirectoryA(app.c_str(), nullptr));
        }
      }
      std::string problem = program.PutBack();
      if (*c.problem) {
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
      } else {
        EXPECT_EQ(problem, "");
      }
    }
    EXPECT_EQ(FileExists(app + "\\Uninstall.exe"), c.back);
    EXPECT_EQ(FileExists(relay + "\\relay.exe"), !c.back);
    EXPECT_FALSE(FileExists(outside + "\\Uninstall.exe"));
    EXPECT_FALSE(FileExists(app + ".away\\Uninstall.exe"));
    EXPECT_EQ(testenv::ReadFile(outside + "\\canary.txt"), "canary");
  }
}

}  // namespace
