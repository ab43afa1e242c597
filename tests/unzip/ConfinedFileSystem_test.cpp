// The seam that keeps the engine's tests inside their folder: what it refuses, what it lets
// through, and that a refused call leaves the canary beside the confined folder as it was.
// Each seam here is confined to target(); root()/outside holds the canary.

#include "tests/unzip/ExtractFixture.h"

namespace {

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

class ConfinedFileSystemTest : public ExtractTest {
 protected:
  void SetUp() override {
    ExtractTest::SetUp();
    Reset();
  }
  // A fresh target and canary, and a seam confined to that target.
  void Reset() {
    fs::remove_all(target());
    fs::remove_all(root() / "outside");
    fs::create_directories(target());
    Write("outside/canary.txt", "canary");
    confined_.ConfineTo(target());
  }
  std::string Canary() const { return Utf8(root() / "outside" / "canary.txt"); }
  // The canary is all that is outside, and it is unchanged.
  void ExpectCanaryKept() {
    std::set<std::string> outside;
    for (const auto& item : fs::directory_iterator(root() / "outside")) {
      outside.insert(Utf8(item.path().filename()));
    }
    EXPECT_EQ(outside, std::set<std::string>{"canary.txt"});
    EXPECT_EQ(Read("outside/canary.txt"), "canary");
  }
  // The call was recorded as refused, once, with what it was given.
  void ExpectRecorded(const std::string& shown) {
    std::vector<std::string> refused = confined_.TakeRefused();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find(shown), std::string::npos) << refused[0];
  }
  // ... and failed with the confinement's text.
  void ExpectRefused(const std::string& error, const std::string& shown) {
    EXPECT_NE(error.find("refused by the test's confinement"), std::string::npos) << error;
    ExpectRecorded(shown);
  }
  void ExpectNothingRefused(const std::string& error) {
    EXPECT_EQ(error.find("refused"), std::string::npos) << error;
    EXPECT_EQ(confined_.TakeRefused(), std::vector<std::string>{});
  }

  ConfinedFileSystem confined_{Disk()};
};

struct NameCase {
  const char* name;
  std::string entry;
  bool refused;         // natively
  bool refusedWindows;  // under the Win32 seam
};

std::vector<NameCase> NameCases(const std::string& canary) {
  return {
      {"empty", "", true, true},
      {"the folder itself", ".", true, true},
      {"the parent", "..", true, true},
      {"up to the canary", "../outside/canary.txt", true, true},
      {"up to the canary, backslashes", "..\\outside\\canary.txt", true, true},
      {"absolute path of the canary", canary, true, true},
      {"a folder and a name", "sub/x.txt", true, true},
      {"a NUL that ends the name early", std::string("x.txt") + '\0' + "/../../outside/canary.txt",
       true, true},
      {"drive-relative", "C:x.txt", false, true},
      {"three dots", "...", false, true},
      {"the parent with a blank", ".. ", false, true},
      {"plain", "a.txt", false, false},
      {"leading dots", "..hidden", false, false},
      {"dots inside", "a..b.txt", false, false},
      {"accented, with blanks", "\xC3\xBC" "ber mich.txt", false, false},
  };
}

// Each call that takes a name, on a fresh target: OpenFolder, Stat and CreateOutput. A name
// the seam wrongly lets through is written to, so that the canary shows where it led.
TEST_F(ConfinedFileSystemTest, NamesThatAreNotOneNameInTheFolderAreRefused) {
  for (const NameCase& c : NameCases(Canary())) {
    SCOPED_TRACE(c.name);
    const bool refused = kWindows ? c.refusedWindows : c.refused;
    for (const char* call : {"OpenFolder", "Stat", "CreateOutput"}) {
      SCOPED_TRACE(call);
      Reset();
      std::string error;
      std::unique_ptr<unzip::Folder> folder = confined_.OpenTarget(Utf8(target()), &error);
      ASSERT_TRUE(folder) << error;
      const std::string call_ = call;
      if (call_ == "OpenFolder") {
        bool isLink = true;
        std::unique_ptr<unzip::Folder> made = confined_.OpenFolder(*folder, c.entry, &isLink, &error);
        EXPECT_FALSE(isLink);
        EXPECT_EQ(made == nullptr, refused) << error;
        if (!refused) {
          EXPECT_TRUE(fs::is_directory(target() / FromUtf8(c.entry)));
        }
      } else if (call_ == "Stat") {
        EXPECT_FALSE(confined_.Stat(*folder, c.entry).exists);
      } else {
        std::unique_ptr<unzip::OutputFile> out = confined_.CreateOutput(*folder, c.entry, &error);
        EXPECT_EQ(out == nullptr, refused) << error;
        if (out) {
          unzip::Committed done;
          ASSERT_TRUE(out->Write("payload", 7, &error)) << error;
          EXPECT_EQ(out->Commit(unzip::kKeepTime, &done, &error), unzip::CommitStatus::Done) << error;
        }
        if (!refused) {
          EXPECT_EQ(Read("target/" + c.entry), "payload");
        }
      }
      if (refused) {
        if (call_ == "Stat") {
          ExpectRecorded(call_);
        } else {
          ExpectRefused(error, call_);
        }
        EXPECT_EQ(Tree(), (std::set<std::string>{"outside/", "outside/canary.txt", "target/"}));
      } else {
        ExpectNothingRefused(error);
      }
      ExpectCanaryKept();
    }
  }
}

// Paths are judged on their text: at or below the confined folder once "." and ".." are
// worked out, and absolute. Each is made, opened as a target and opened as an archive.
struct PathCase {
  const char* name;
  std::string path;
  bool refused;
};

TEST_F(ConfinedFileSystemTest, PathsOutsideTheFolderAreRefusedBeforeTheDiskIsAsked) {
  const std::string top = Utf8(target()), above = Utf8(root());
  const PathCase cases[] = {
      {"the folder itself", top, false},
      {"a folder in it", top + "/sub", false},
      {"with a trailing separator", top + "/sub2/", false},
      // The real seam is asked for these only once "sub" exists (POSIX walks through it).
      {"down and up again", top + "/sub/../sub3", false},
      {"a sub-folder's parent", top + "/sub/..", false},
      {"its parent", above, true},
      {"beside it", above + "/outside/made", true},
      {"up from it", top + "/../outside/made", true},
      {"down, then up past it", top + "/sub/../../outside/made", true},
      {"a sibling whose name starts with its name", top + "-made", true},
      {"relative, read from the working folder", "confined-relative-made", true},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const bool existed = fs::exists(FromUtf8(c.path));
    EXPECT_EQ(confined_.MakeDirectory(c.path, &error), !c.refused) << error;
    if (c.refused) {
      ExpectRefused(error, c.path);
      EXPECT_EQ(fs::exists(FromUtf8(c.path)), existed) << c.path;
    }
    error.clear();
    EXPECT_EQ(confined_.OpenTarget(c.path, &error) == nullptr, c.refused) << error;
    if (c.refused) ExpectRefused(error, c.path);
    error.clear();
    EXPECT_FALSE(confined_.OpenArchive(c.path, &error));  // a folder is no archive
    if (c.refused) {
      ExpectRefused(error, c.path);
    } else {
      ExpectNothingRefused(error);
    }
    ExpectCanaryKept();
  }
}

// A folder named for reading lets archives be opened there, and nothing else.
TEST_F(ConfinedFileSystemTest, AFolderNamedForReadingGivesArchivesOnly) {
  std::string error;
  EXPECT_FALSE(confined_.OpenArchive(Canary(), &error));
  ExpectRefused(error, Canary());
  confined_.ReadArchivesFrom(root() / "outside");
  error.clear();
  std::unique_ptr<unzip::ArchiveFile> archive = confined_.OpenArchive(Canary(), &error);
  ASSERT_TRUE(archive) << error;
  EXPECT_EQ(archive->Size(), 6u);
  const std::string made = Utf8(root() / "outside" / "made");
  EXPECT_FALSE(confined_.MakeDirectory(made, &error));
  ExpectRefused(error, made);
  EXPECT_FALSE(confined_.OpenTarget(Utf8(root() / "outside"), &error));
  ExpectRefused(error, "outside");
  ExpectCanaryKept();
}

}  // namespace
