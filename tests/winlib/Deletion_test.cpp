// The guarded deletion on the real file system under Wine: trees with read-only marks, links
// inside and at the top with canary files behind them outside the tree, a folder swapped while
// it is emptied, the progress and its cancel, and single files.
#include "winlib/Deletion.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/common/FolderLink.h"
#include "tests/common/HeldHelpers.h"
#include "tests/common/TestEnv.h"
#include "winlib/Error.h"
#include "winlib/Path.h"
#include "winlib/Wide.h"

using testenv::FileExists;
using testenv::FolderExists;
using winlib::ToWide;

namespace {

const char kLinkReason[] =
    "It is a link, and this system opens what it leads to instead of the link, so it is not "
    "removed.";

void SetReadOnly(const std::string& path) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
  ASSERT_TRUE(::SetFileAttributesA(path.c_str(), attributes | FILE_ATTRIBUTE_READONLY)) << path;
}

// A tree to delete beside the canaries it must not reach: a folder of files and a single file,
// both outside the tree.
class DeletionTest : public ::testing::Test {
 public:
  DeletionTest() {
    testenv::MakeFolders(canaryFolder);
    for (const std::string& file : CanaryFiles()) testenv::WriteFile(file, "not to be deleted");
  }
  ~DeletionTest() override { links.clear(); }

  std::vector<std::string> CanaryFiles() const {
    return {canaryFolder + "\\a.txt", canaryFolder + "\\b.txt", canaryFile};
  }
  void ExpectCanariesIntact() const {
    for (const std::string& file : CanaryFiles()) EXPECT_TRUE(FileExists(file)) << file;
    EXPECT_TRUE(FolderExists(canaryFolder));
  }
  void Link(const std::string& at, const std::string& to) {
    links.push_back(std::make_unique<testenv::FolderLink>(at, to));
  }
  // The tree's usual content, with Crowd more files in the tree and in Sub.
  void Fill(std::size_t crowd = 0) {
    testenv::MakeFolders(tree + "\\Sub\\Deeper");
    testenv::MakeFolders(tree + "\\Empty");
    testenv::WriteFile(tree + "\\top.txt", "x");
    testenv::WriteFile(tree + "\\Sub\\mid.txt", "x");
    testenv::WriteFile(tree + "\\Sub\\Deeper\\low.txt", "x");
    for (std::size_t i = 0; i < crowd; ++i) {
      testenv::WriteFile(tree + "\\crowd" + std::to_string(i) + ".txt", "x");
      testenv::WriteFile(tree + "\\Sub\\crowd" + std::to_string(i) + ".txt", "x");
    }
  }

  testenv::TempDir root{"del"};
  std::string tree = root / "Tree";
  std::string canaryFolder = root / "Canary";
  std::string canaryFile = root / "canary.txt";
  std::vector<std::unique_ptr<testenv::FolderLink>> links;  // go before the folders
};

// A folder of a few files is emptied one file at a time; one of many, several at a time, and
// each test below runs both ways.
struct Crowd {
  const char* name;
  std::size_t files;
};
const Crowd kCrowds[] = {{"a few files a folder", 0}, {"many files a folder", 40}};

struct TreeCase {
  const char* name;
  std::function<void(DeletionTest&)> prepare;
  std::size_t remaining;
  std::string firstRemaining;  // below the tree's parent; empty when none stays
  std::string firstReason;
};

TEST_F(DeletionTest, TreeGoesBottomUpAndNothingBehindALinkIsReached) {
  const TreeCase cases[] = {
      {"plain tree", [](DeletionTest&) {}, 0, "", ""},
      {"read-only files and folders",
       [](DeletionTest& t) {
         SetReadOnly(t.tree + "\\top.txt");
         SetReadOnly(t.tree + "\\Sub\\Deeper\\low.txt");
         SetReadOnly(t.tree + "\\Sub");
         SetReadOnly(t.tree);
       },
       0, "", ""},
      {"link to a folder inside", [](DeletionTest& t) { t.Link(t.tree + "\\Sub\\Linked", t.canaryFolder); },
       1, "Tree\\Sub\\Linked", kLinkReason},
      {"link to a file inside, which Wine lists as a file",
       [](DeletionTest& t) { t.Link(t.tree + "\\Linked.txt", t.canaryFile); }, 1, "Tree\\Linked.txt",
       kLinkReason},
      {"link to a file of the same name inside",
       [](DeletionTest& t) { t.Link(t.tree + "\\Sub\\canary.txt", t.canaryFile); }, 1,
       "Tree\\Sub\\canary.txt", kLinkReason},
  };
  for (const Crowd& crowd : kCrowds) for (const TreeCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", " + crowd.name);
    Fill(crowd.files);
    c.prepare(*this);
    winlib::DeletionReport report = winlib::DeleteTree(ToWide(tree));
    EXPECT_EQ(report.remaining, c.remaining);
    EXPECT_EQ(winlib::FromWide(report.firstRemaining), c.firstRemaining.empty() ? "" : root / c.firstRemaining);
    EXPECT_EQ(report.firstReason, c.firstReason);
    EXPECT_FALSE(report.cancelled);
    EXPECT_FALSE(FileExists(tree + "\\top.txt"));
    EXPECT_FALSE(FileExists(tree + "\\Sub\\Deeper\\low.txt"));
    for (std::size_t i = 0; i < crowd.files; ++i) {
      EXPECT_FALSE(FileExists(tree + "\\Sub\\crowd" + std::to_string(i) + ".txt"));
    }
    EXPECT_FALSE(FolderExists(tree + "\\Empty"));
    EXPECT_EQ(FolderExists(tree), c.remaining != 0);
    ExpectCanariesIntact();
    links.clear();
    testenv::RemoveTree(tree);
  }
}

TEST_F(DeletionTest, ATopThatIsALinkStaysWithWhatItLeadsTo) {
  for (const std::string* target : {&canaryFolder, &canaryFile}) {
    SCOPED_TRACE(*target);
    Link(tree, *target);
    winlib::DeletionReport report = winlib::DeleteTree(ToWide(tree));
    EXPECT_EQ(report.remaining, 1u);
    EXPECT_EQ(report.removed, 0u);
    EXPECT_EQ(report.firstReason, kLinkReason);
    ExpectCanariesIntact();
    links.clear();
  }
}

TEST_F(DeletionTest, AFileInUseStaysWithTheSystemsReasonAndTheRestGoes) {
  for (const Crowd& crowd : kCrowds) {
    SCOPED_TRACE(crowd.name);
    Fill(crowd.files);
    winlib::FileHandle held(::CreateFileA((tree + "\\Sub\\mid.txt").c_str(), GENERIC_READ, 0,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    winlib::DeletionReport report = winlib::DeleteTree(ToWide(tree));
    EXPECT_EQ(report.remaining, 1u) << "its folders are not counted";
    EXPECT_EQ(report.removed, 4 + 2 * crowd.files);
    EXPECT_EQ(winlib::FromWide(report.firstRemaining), tree + "\\Sub\\mid.txt");
    EXPECT_EQ(report.firstReason, winlib::SystemMessage(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(FileExists(tree + "\\Sub\\mid.txt"));
    EXPECT_FALSE(FolderExists(tree + "\\Sub\\Deeper"));
    EXPECT_FALSE(FileExists(tree + "\\top.txt"));
    held.reset();
    testenv::RemoveTree(tree);
  }
}

TEST_F(DeletionTest, NothingThereIsNothingToDo) {
  winlib::DeletionReport report = winlib::DeleteTree(ToWide(tree));
  EXPECT_TRUE(report.complete());
  EXPECT_EQ(report.removed, 0u);
}

// A folder checked and then renamed away, with a link to the canaries put at its old path:
// its entries are judged against the folder that was checked, not whatever its path reaches.
TEST_F(DeletionTest, ACheckedFolderSwappedForALinkDeletesNothingThroughIt) {
  Fill();
  for (const char* name : {"a.txt", "b.txt"}) testenv::WriteFile(tree + "\\" + name, "the tree's");
  winlib::DeletionReport report;
  std::optional<winlib::CheckedFolder> checked = winlib::CheckedFolder::Open(ToWide(tree), report);
  ASSERT_TRUE(checked);
  const std::string moved = root / "Moved";
  ASSERT_TRUE(::MoveFileA(tree.c_str(), moved.c_str()));
  Link(tree, canaryFolder);

  checked->RemoveFile(L"a.txt", report);
  checked->RemoveAll(report);
  EXPECT_EQ(report.removed, 0u);
  EXPECT_GT(report.remaining, 0u);
  ExpectCanariesIntact();
  EXPECT_TRUE(FileExists(moved + "\\a.txt"));
  links.clear();
  testenv::RemoveTree(moved);
}

// The very folder that was recorded, or nothing: one moved into its place is another folder.
TEST_F(DeletionTest, AnExpectedIdentityKeepsAFolderMovedIntoThePlace) {
  testenv::MakeFolders(tree);
  std::optional<winlib::FileIdentity> made = winlib::IdentityOf(ToWide(tree), false);
  ASSERT_TRUE(made);
  ASSERT_TRUE(::RemoveDirectoryA(tree.c_str()));
  ASSERT_TRUE(::MoveFileA(canaryFolder.c_str(), tree.c_str()));
  winlib::DeletionReport report = winlib::DeleteTree(ToWide(tree), nullptr, &*made);
  EXPECT_EQ(report.removed, 0u);
  EXPECT_EQ(report.remaining, 1u);
  EXPECT_TRUE(FileExists(tree + "\\a.txt") && FileExists(tree + "\\b.txt"));
  ASSERT_TRUE(::MoveFileA(tree.c_str(), canaryFolder.c_str()));

  testenv::MakeFolders(tree);
  made = winlib::IdentityOf(ToWide(tree), false);
  testenv::WriteFile(tree + "\\made.txt", "x");
  report = winlib::DeleteTree(ToWide(tree), nullptr, &*made);
  EXPECT_TRUE(report.complete());
  EXPECT_FALSE(FolderExists(tree)) << "the folder that was recorded";
}

// The entries at and below Path: every file and folder, or, with LeavesOnly, the files and
// the empty folders, which is how the deletion counts what stays.
std::size_t CountBelow(const std::string& path, bool leavesOnly) {
  if (!FolderExists(path)) return FileExists(path) ? 1 : 0;
  std::size_t below = 0;
  WIN32_FIND_DATAA data;
  winlib::FindHandle find(::FindFirstFileA((path + "\\*").c_str(), &data));
  do {
    std::string name = data.cFileName;
    if (name != "." && name != "..") below += CountBelow(path + "\\" + name, leavesOnly);
  } while (find && ::FindNextFileA(find.get(), &data));
  if (leavesOnly) return below == 0 ? 1 : below;
  return below + 1;
}
std::size_t Leaves(const std::string& path) { return CountBelow(path, true); }
std::size_t Entries(const std::string& path) { return CountBelow(path, false); }

// Tells each entry, and stops once StopAfter entries have been told.
class Recorder : public winlib::DeletionProgress {
 public:
  explicit Recorder(std::size_t stopAfter) : stopAfter_(stopAfter) {}
  void Removing(const std::wstring& path, std::size_t removed) override {
    told.push_back(winlib::FromWide(path));
    counts.push_back(removed);
  }
  bool Cancelled() override { return told.size() >= stopAfter_; }
  std::vector<std::string> told;
  std::vector<std::size_t> counts;

 private:
  std::size_t stopAfter_;
};

// One thread tells the progress: with a few files a folder that is every entry, with many only
// those it takes itself while helpers take the others.
TEST_F(DeletionTest, ProgressIsToldOfEachEntryAndACancelCountsWhatStays) {
  for (const Crowd& crowd : kCrowds) {
    SCOPED_TRACE(crowd.name);
    Fill(crowd.files);
    Recorder all(SIZE_MAX);
    winlib::DeletionReport report = winlib::DeleteTree(ToWide(tree), &all);
    EXPECT_TRUE(report.complete());
    EXPECT_EQ(report.removed, 7 + 2 * crowd.files);
    std::set<std::string> entries = {tree, tree + "\\top.txt", tree + "\\Sub", tree + "\\Sub\\mid.txt",
                                     tree + "\\Sub\\Deeper", tree + "\\Sub\\Deeper\\low.txt",
                                     tree + "\\Empty"};
    for (std::size_t i = 0; i < crowd.files; ++i) {
      entries.insert(tree + "\\crowd" + std::to_string(i) + ".txt");
      entries.insert(tree + "\\Sub\\crowd" + std::to_string(i) + ".txt");
    }
    const std::set<std::string> told(all.told.begin(), all.told.end());
    EXPECT_EQ(told.size(), all.told.size()) << "each entry is told once at most";
    for (const std::string& entry : told) EXPECT_EQ(entries.count(entry), 1u) << entry;
    if (crowd.files == 0) {
      EXPECT_EQ(told, entries);
    }
    for (const char* folder : {"", "\\Sub", "\\Sub\\Deeper", "\\Empty"}) {
      EXPECT_EQ(told.count(tree + folder), 1u) << "every folder is told: " << folder;
    }
    EXPECT_EQ(all.counts.front(), 0u);
    EXPECT_EQ(all.told.front(), tree) << "a folder is told before what it holds";

    // Three entries told: the tree and two of what it holds. Helpers finish the file they
    // hold, and what stays is counted as on disk.
    Fill(crowd.files);
    Recorder stopping(3);
    report = winlib::DeleteTree(ToWide(tree), &stopping);
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(stopping.told.size(), 3u);
    // Counted like what cannot go: files and empty folders, not the folders that hold them.
    EXPECT_GT(Leaves(tree), 0u);
    EXPECT_EQ(report.remaining, Leaves(tree));
    EXPECT_EQ(report.removed, 7 + 2 * crowd.files - Entries(tree)) << "what went is what it counts";
    EXPECT_EQ(report.firstReason, "");
    testenv::RemoveTree(tree);
  }
}

// A cancel while the helpers empty a large folder: they finish the file each holds and take
// no other, so the files nobody had reached are still there and counted. The helpers are held
// in their first file until the walk's thread has stopped, which it does after five files.
TEST_F(DeletionTest, ACancelAmongManyFilesLeavesThoseNotReached) {
  constexpr std::size_t kFiles = 100;
  testenv::MakeFolders(tree);
  for (std::size_t i = 0; i < kFiles; ++i) testenv::WriteFile(tree + "\\f" + std::to_string(i), "x");
  Recorder stopping(1 + 5);  // the tree, then five of its files
  testenv::HeldHelpers held;
  winlib::DeletionReport report = winlib::DeleteTree(ToWide(tree), &stopping);
  EXPECT_TRUE(report.cancelled);
  EXPECT_LE(held.took, 2u) << "files the helpers took: at most the one each held";
  EXPECT_EQ(report.removed, 5 + held.took);
  EXPECT_EQ(Leaves(tree), kFiles - 5 - held.took) << "the files not reached are still there";
  EXPECT_EQ(report.remaining, Leaves(tree));
  ExpectCanariesIntact();
}

struct FileCase {
  const char* name;
  std::function<std::string(DeletionTest&)> prepare;  // the path to delete
  std::size_t removed;
  std::size_t remaining;
};

TEST_F(DeletionTest, OneFileGoesAndNothingElse) {
  const FileCase cases[] = {
      {"a read-only file",
       [](DeletionTest& t) {
         testenv::WriteFile(t.tree + "\\file.txt", "x");
         SetReadOnly(t.tree + "\\file.txt");
         return t.tree + "\\file.txt";
       },
       1, 0},
      {"by its short name",
       [](DeletionTest& t) {
         testenv::WriteFile(t.tree + "\\a long file name.text", "x");
         char shortName[MAX_PATH] = "";
         ::GetShortPathNameA((t.tree + "\\a long file name.text").c_str(), shortName, MAX_PATH);
         return std::string(shortName);
       },
       1, 0},
      {"a link to a file",
       [](DeletionTest& t) {
         t.Link(t.tree + "\\Linked.txt", t.canaryFile);
         return t.tree + "\\Linked.txt";
       },
       0, 1},
      {"a file in a folder that is a link",
       [](DeletionTest& t) {
         t.Link(t.tree + "\\Linked", t.canaryFolder);
         return t.tree + "\\Linked\\a.txt";
       },
       0, 1},
      {"a folder", [](DeletionTest& t) { return t.canaryFolder; }, 0, 1},
      {"a wildcard", [](DeletionTest& t) { return t.canaryFolder + "\\*.txt"; }, 0, 1},
      {"nothing there", [](DeletionTest& t) { return t.tree + "\\none.txt"; }, 0, 0},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::MakeFolders(tree);
    std::string path = c.prepare(*this);
    winlib::DeletionReport report = winlib::DeleteOneFile(ToWide(path));
    EXPECT_EQ(report.removed, c.removed);
    EXPECT_EQ(report.remaining, c.remaining);
    if (c.removed) {
      EXPECT_FALSE(FileExists(path));
    }
    ExpectCanariesIntact();
    links.clear();
    testenv::RemoveTree(tree);
  }
}

// Under Wine the host's folders are case-sensitive: a twin of the tree, "tree" beside "Tree",
// holds canaries, and links in the tree lead to them under the names the tree's own entries
// would have, or names that differ from the link's in letter case alone.
TEST_F(DeletionTest, ALinkToATwinInAnotherLetterCaseStaysWithItsTarget) {
  const std::string twin = root / "tree";
  struct Case {
    const char* name;
    const char* link;    // below the tree
    const char* target;  // below its twin
  };
  const Case cases[] = {
      {"the file of the same name in the twin", "Sub\\twin.txt", "Sub\\twin.txt"},
      {"a file of the twin whose name differs in case alone", "Sub\\Twin.txt", "Sub\\twin.txt"},
      {"the twin's file of a name the tree has at its top", "top.TXT", "top.txt"},
  };
  for (const Crowd& crowd : kCrowds) for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", " + crowd.name);
    Fill(crowd.files);
    testenv::MakeCaseTwin(twin, true);
    testenv::MakeFolders(twin + "\\Sub");
    for (const char* file : {"Sub\\twin.txt", "top.txt"}) {
      testenv::WriteFile(twin + "\\" + file, "not to be deleted");
    }
    ::DeleteFileA((tree + "\\top.txt").c_str());
    Link(tree + "\\" + c.link, twin + "\\" + c.target);
    winlib::DeletionReport report = winlib::DeleteTree(ToWide(tree));
    EXPECT_EQ(report.remaining, 1u);
    EXPECT_EQ(winlib::FromWide(report.firstRemaining), tree + "\\" + c.link);
    EXPECT_EQ(report.firstReason, kLinkReason);
    EXPECT_FALSE(FileExists(tree + "\\Sub\\mid.txt"));
    for (const char* file : {"Sub\\twin.txt", "top.txt"}) {
      EXPECT_TRUE(FileExists(twin + "\\" + file)) << file;
    }
    ExpectCanariesIntact();
    links.clear();
    testenv::RemoveTree(tree);
    testenv::RemoveTree(twin);
  }
}

// A path configured in another letter case than the disk's, which the system opens all the
// same: what it names goes, found by the name its folder lists.
TEST_F(DeletionTest, APathInAnotherLetterCaseThanTheDisksIsRemoved) {
  const std::string other = root / "TREE";
  for (const Crowd& crowd : kCrowds) {
    SCOPED_TRACE(crowd.name);
    Fill(crowd.files);
    winlib::DeletionReport one = winlib::DeleteOneFile(ToWide(other + "\\SUB\\MID.TXT"));
    EXPECT_EQ(one.removed, 1u);
    EXPECT_TRUE(one.complete()) << winlib::FromWide(one.firstRemaining) << ": " << one.firstReason;
    EXPECT_FALSE(FileExists(tree + "\\Sub\\mid.txt"));
    winlib::DeletionReport report = winlib::DeleteTree(ToWide(other));
    EXPECT_TRUE(report.complete()) << winlib::FromWide(report.firstRemaining) << ": "
                                   << report.firstReason;
    EXPECT_FALSE(FolderExists(tree));
    ExpectCanariesIntact();
  }
}

// The read-only mark belongs to the file, not to one of its names: a hard link goes, and the
// name outside keeps the mark.
TEST_F(DeletionTest, AHardLinkGoesAndTheFilesOtherNameKeepsItsReadOnlyMark) {
  for (const Crowd& crowd : kCrowds) {
    SCOPED_TRACE(crowd.name);
    Fill(crowd.files);
    SetReadOnly(canaryFile);
    ASSERT_TRUE(::CreateHardLinkA((tree + "\\Sub\\hard.txt").c_str(), canaryFile.c_str(), nullptr));
    ASSERT_TRUE(::CreateHardLinkA((tree + "\\alone.txt").c_str(), canaryFile.c_str(), nullptr));
    winlib::DeletionReport one = winlib::DeleteOneFile(ToWide(tree + "\\alone.txt"));
    EXPECT_EQ(one.removed, 1u);
    EXPECT_EQ(::GetFileAttributesA(canaryFile.c_str()) & FILE_ATTRIBUTE_READONLY,
              DWORD{FILE_ATTRIBUTE_READONLY}) << "after the one file";
    winlib::DeletionReport report = winlib::DeleteTree(ToWide(tree));
    EXPECT_TRUE(report.complete()) << winlib::FromWide(report.firstRemaining);
    EXPECT_FALSE(FolderExists(tree));
    ExpectCanariesIntact();
    EXPECT_EQ(::GetFileAttributesA(canaryFile.c_str()) & FILE_ATTRIBUTE_READONLY,
              DWORD{FILE_ATTRIBUTE_READONLY}) << "after the tree";
    ASSERT_TRUE(::SetFileAttributesA(canaryFile.c_str(), FILE_ATTRIBUTE_NORMAL));
  }
}

// A file directly in a drive's root, which no folder lists: the root is taken as it is, and
// the file is judged against it like any other.
// Made through the wide calls in the "\\?\" form, as the archive engine makes an install tree
// below a folder's handle, a tree may hold paths past the 260 characters a plain path may
// have: read-only files at every level, the deepest past 400 characters. A file at the bottom
// goes alone, then the tree goes whole, and nothing beside it.
TEST_F(DeletionTest, ATreeDeeperThanAPlainPathGoesWhole) {
  std::wstring deep = L"\\\\?\\" + ToWide(tree);
  ASSERT_TRUE(::CreateDirectoryW(deep.c_str(), nullptr));
  const std::wstring part(60, L'd');
  for (int level = 0; level < 6; ++level) {
    deep += L"\\" + part;
    ASSERT_TRUE(::CreateDirectoryW(deep.c_str(), nullptr)) << level;
    winlib::FileHandle file(::CreateFileW((deep + L"\\file.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_READONLY, nullptr));
    ASSERT_TRUE(file) << level;
  }
  ASSERT_GT(deep.size(), 400u);

  // One file at the bottom alone first, as the uninstaller takes an [Icons] target.
  winlib::DeletionReport report = winlib::DeleteOneFile(deep.substr(4) + L"\\file.txt");
  EXPECT_EQ(report.removed, 1u);
  EXPECT_TRUE(report.complete()) << winlib::FromWide(report.firstRemaining) << ": " << report.firstReason;
  EXPECT_EQ(::GetFileAttributesW((deep + L"\\file.txt").c_str()), INVALID_FILE_ATTRIBUTES);

  report = winlib::DeleteTree(ToWide(tree));
  EXPECT_TRUE(report.complete()) << winlib::FromWide(report.firstRemaining) << ": " << report.firstReason;
  EXPECT_EQ(report.removed, 12u);
  EXPECT_FALSE(FolderExists(tree));
  ExpectCanariesIntact();
}

TEST_F(DeletionTest, OneFileAtTheRootOfADriveGoesAndALinkThereStays) {
  const std::string folder = root / "Drive";
  testenv::MakeFolders(folder);
  testenv::DriveLink drive(folder);
  ASSERT_FALSE(drive.Drive().empty());
  testenv::WriteFile(folder + "\\file.txt", "x");
  testenv::WriteFile(folder + "\\other.txt", "stays");
  Link(folder + "\\linked.txt", canaryFile);

  winlib::DeletionReport report = winlib::DeleteOneFile(ToWide(drive.Drive() + "\\file.txt"));
  EXPECT_EQ(report.removed, 1u);
  EXPECT_TRUE(report.complete()) << winlib::FromWide(report.firstRemaining) << ": " << report.firstReason;
  EXPECT_FALSE(FileExists(folder + "\\file.txt"));
  EXPECT_TRUE(FileExists(folder + "\\other.txt"));

  // The same in the "\\?\" form, which stands on the drive it names.
  testenv::WriteFile(folder + "\\extended.txt", "x");
  report = winlib::DeleteOneFile(L"\\\\?\\" + ToWide(drive.Drive() + "\\extended.txt"));
  EXPECT_EQ(report.removed, 1u) << winlib::FromWide(report.firstRemaining) << ": "
                                << report.firstReason;
  EXPECT_FALSE(FileExists(folder + "\\extended.txt"));
  EXPECT_TRUE(FileExists(folder + "\\other.txt"));

  report = winlib::DeleteOneFile(ToWide(drive.Drive() + "\\linked.txt"));
  EXPECT_EQ(report.removed, 0u);
  EXPECT_EQ(report.remaining, 1u);
  EXPECT_EQ(report.firstReason, kLinkReason);
  ExpectCanariesIntact();
  links.clear();
}

// A path whose root names no drive or share ("\x" on whichever drive is current, "M:x" in
// that drive's current folder) is not one the deletion takes: the file there stays.
TEST_F(DeletionTest, OneFileOnARootThePathDoesNotNameStays) {
  const std::string folder = root / "Current";
  testenv::MakeFolders(folder);
  testenv::DriveLink drive(folder);
  ASSERT_FALSE(drive.Drive().empty());
  testenv::WriteFile(folder + "\\file.txt", "stays");
  const std::string before = winlib::CurrentDirectory();
  ASSERT_TRUE(::SetCurrentDirectoryA((drive.Drive() + "\\").c_str()));
  for (const std::string& path : {std::string("\\file.txt"), drive.Drive() + "file.txt"}) {
    SCOPED_TRACE(path);
    winlib::DeletionReport report = winlib::DeleteOneFile(ToWide(path));
    EXPECT_EQ(report.removed, 0u);
    EXPECT_EQ(report.remaining, 1u);
    EXPECT_TRUE(FileExists(folder + "\\file.txt"));
  }
  ::SetCurrentDirectoryA(before.c_str());
}

}  // namespace
