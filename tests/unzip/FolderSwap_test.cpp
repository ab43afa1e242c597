// A folder of the tree renamed away during an extraction and a link to a folder outside put in
// its place: what the engine writes afterwards goes into the folder it holds or is refused,
// and nothing reaches the folder outside.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/unzip/ExtractFixture.h"
#include "tests/unzip/RacingFileSystem.h"
#include "unzip/Extract.h"

namespace {

using testzip::EntryOptions;
using testzip::ZipBuilder;

constexpr int64_t kJuly2020 = 1593597600;  // 2020-07-01 10:00:00 UTC

// Every file and folder below `folder` with the content of each file.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> items;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    std::string name = Utf8(fs::path(fs::relative(item.path(), folder).generic_u8string()));
    items[name] = item.is_directory() ? "(folder)" : testzip::ReadBytes(item.path());
  }
  return items;
}

// The archive, in its order, and where each file is when the engine writes it: Lib is held from
// first.txt to Sub/third.txt, and entered again by name for fifth.txt, when it is a link.
struct SwapEntry {
  const char* name;
  const char* content;
  const char* place;  // below the target; nullptr where the path passes through the link
};
const SwapEntry kSwapEntries[] = {
    {"Lib/first.txt", "first", "Lib.moved/first.txt"},
    {"Lib/second.txt", "second", "Lib.moved/second.txt"},
    {"Lib/Sub/third.txt", "third", "Lib.moved/Sub/third.txt"},
    {"Other/fourth.txt", "fourth", "Other/fourth.txt"},
    {"Lib/fifth.txt", "fifth", nullptr},
    {"Lib/Deep/sixth.txt", "sixth", nullptr},
};

class FolderSwapTest : public ExtractTest {};

TEST_F(FolderSwapTest, WritesAfterTheSwapStayInTheHeldFolderOrAreRefused) {
  const struct {
    const char* name;
    unzip::ExtractOptions options;
  } modes[] = {
      {"overwrite", Overwrite()},
      {"update", Update()},
      {"existing files kept", {true, false, false}},
  };
  // With the engine holding Lib: between first.txt's commit and the next call, and while
  // second.txt is written under its temporary name in Lib and not yet put in place.
  const struct {
    const char* name;
    const char* file;
    RacingFileSystem::When when;
  } moments[] = {
      {"after a file is put in place", "first.txt", RacingFileSystem::When::AfterCommit},
      {"before a file is put in place", "second.txt", RacingFileSystem::When::BeforeCommit},
  };
  for (const auto& mode : modes) {
    for (const auto& moment : moments) {
      SCOPED_TRACE(mode.name);
      SCOPED_TRACE(moment.name);
      TearDown();
      SetUp();
      // The canaries: files of the names the archive writes into Lib, newer than the archive's,
      // so that a look through the link would keep them or skip the entries.
      for (const char* name : {"canary.txt", "second.txt", "fifth.txt"}) {
        Write(std::string("outside/") + name, "canary");
        SetModified(root() / "outside" / name, UnixTicks(kJuly2020 + 86400 * 3650));
      }
      const std::map<std::string, std::string> canaries = Contents(root() / "outside");

      EntryOptions july;
      july.unixTime = kJuly2020;
      ZipBuilder zip;
      for (const SwapEntry& e : kSwapEntries) zip.AddFile(e.name, e.content, july);
      testzip::WriteBytes(root() / "archive.zip", zip.Build());

      RacingFileSystem disk(Disk());
      disk.AtCommitOf(moment.file, moment.when, [this] {
        RenameBehindTheEngine(target() / "Lib", target() / "Lib.moved");
        MakeLink(target() / "Lib", root() / "outside");
      });
      // One thread, so that the entries come in the archive's order.
      unzip::ExtractResult result = unzip::ExtractArchive(Utf8(root() / "archive.zip"),
                                                          Utf8(target()), mode.options, disk, 1);
      ASSERT_TRUE(disk.Raced());

      EXPECT_EQ(Contents(root() / "outside"), canaries);
      // Each entry is in the folder that the engine held, wherever that has been moved, or is
      // reported. (Under Wine, whose server renames by the paths it keeps for the held folder and
      // its files, a file put in place or a folder made there after the swap fails: it is
      // reported too.)
      std::map<std::string, unzip::ProblemKind> problems;
      for (const unzip::Problem& p : result.problems) problems[p.name] = p.kind;
      for (const SwapEntry& e : kSwapEntries) {
        SCOPED_TRACE(e.name);
        if (e.place == nullptr) {
          EXPECT_EQ(problems[e.name], unzip::ProblemKind::UnsafeName);
        } else if (problems.count(e.name) == 0) {
          EXPECT_EQ(Read(std::string("target/") + e.place), e.content);
        }
      }
      EXPECT_EQ(problems.count("Lib/first.txt") + problems.count("Other/fourth.txt"), 0u);
      EXPECT_EQ(result.filesWritten + result.problems.size(), std::size(kSwapEntries));
    }
  }
}

}  // namespace
