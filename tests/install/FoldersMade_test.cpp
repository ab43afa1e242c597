// The folders an installation run made, taken back after a failed pass: those folders with
// what the run put in them, and nothing that another program put in their place or linked
// into them meanwhile. The canaries lie outside the install folder.
#include "setup/FoldersMade.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/common/FolderLink.h"
#include "tests/common/TestEnv.h"

using testenv::FileExists;
using testenv::FolderExists;

namespace {

struct Scene {
  std::string made;      // the folder the run makes, inside the install folder
  std::string canaries;  // a folder outside it, with two files
  std::vector<std::unique_ptr<testenv::FolderLink>> links;
  void Link(const std::string& at, const std::string& to) {
    links.push_back(std::make_unique<testenv::FolderLink>(at, to));
  }
};

struct MadeCase {
  const char* name;
  bool existed;                        // the folder was there before the run
  std::function<void(Scene&)> change;  // what happens to it between making and taking back
  bool gone;                           // nothing is left at its path
};

TEST(FoldersMadeTest, TakesBackOnlyTheVeryFoldersItMade) {
  auto moveAway = [](Scene& s) { ASSERT_TRUE(::MoveFileA(s.made.c_str(), (s.made + ".moved").c_str())); };
  const MadeCase cases[] = {
      {"made, and filled by the pass", false, [](Scene&) {}, true},
      {"there before", true, [](Scene&) {}, false},
      {"swapped for a link", false,
       [&](Scene& s) {
         moveAway(s);
         s.Link(s.made, s.canaries);
       },
       false},
      {"swapped for another folder moved into its place", false,
       [&](Scene& s) {
         moveAway(s);
         ASSERT_TRUE(::MoveFileA(s.canaries.c_str(), s.made.c_str()));
       },
       false},
      {"a link put inside", false, [](Scene& s) { s.Link(s.made + "\\Linked", s.canaries); }, false},
  };
  for (const MadeCase& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir root("made");
    Scene scene{root / "App\\Data", root / "Shared", {}};
    testenv::MakeFolders(root / "App");
    testenv::MakeFolders(scene.canaries + "\\Sub");
    const std::vector<std::string> canaryFiles = {"\\shared.txt", "\\Sub\\deeper.txt"};
    for (const std::string& file : canaryFiles) testenv::WriteFile(scene.canaries + file, "not the run's");
    if (c.existed) testenv::MakeFolders(scene.made);

    TFoldersMade made;
    made.Make(scene.made);
    testenv::MakeFolders(scene.made + "\\Nested");
    testenv::WriteFile(scene.made + "\\Nested\\written.txt", "the pass's");
    c.change(scene);
    made.RemoveAll();

    EXPECT_EQ(FolderExists(scene.made), !c.gone);
    std::string canaries = FolderExists(scene.canaries) ? scene.canaries : scene.made;
    for (const std::string& file : canaryFiles) EXPECT_TRUE(FileExists(canaries + file)) << file;
    scene.links.clear();
  }
}

// An install folder made with its parents: when the folder itself cannot be made (here a name
// longer than a file system takes), the parents this call made go again, and the folder that
// was there before stays with what it holds.
TEST(FoldersMadeTest, AFolderThatCannotBeMadeLeavesNoParentsMade) {
  struct Case {
    const char* name;
    std::string below;  // below the test folder
    bool made;
  };
  const Case cases[] = {
      {"made with its parents", "Apps\\New\\Books", true},
      {"a trailing backslash", "Apps\\New\\Books\\", true},
      {"the last name too long", "Apps\\New\\Deeper\\" + std::string(300, 'x'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir root("parents");
    testenv::MakeFolders(root / "Apps");
    testenv::WriteFile(root / "Apps\\canary.txt", "there before");

    TFoldersMade made;
    EXPECT_EQ(made.MakeWithParents(root / c.below), c.made);

    EXPECT_EQ(FolderExists(root / c.below), c.made);
    EXPECT_EQ(FolderExists(root / "Apps\\New"), c.made) << "parents made on the way";
    EXPECT_TRUE(FileExists(root / "Apps\\canary.txt"));
  }
}

}  // namespace
