// A disk that fails under the extraction: the entry that meets the fault is reported with
// the kind of failure, the file it would have replaced stays as it was, no temporary file
// is left, and the entries the fault does not touch are written.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "testsupport/MemoryFileSystem.h"
#include "testsupport/ZipBuilder.h"
#include "tests/unzip/ExtractFixture.h"
#include "unzip/Extract.h"

namespace {

using unzip::ProblemKind;

// Bytes that deflate cannot shrink, so that big.bin is big in the archive too.
std::string Noise(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 12345;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

const std::string kBig = Noise(300000);

struct FaultCase {
  const char* name;
  void (*arrange)(testfs::Faults& faults, const testzip::ArchiveLayout& layout, uint64_t used);
  std::map<std::string, ProblemKind> problems;  // by entry name
  std::map<std::string, std::string> files;     // everything in the target afterwards
};

const std::string kOldBig = "big.bin as it was";
const std::string kOldTop = "top.txt as it was";

const FaultCase kFaultCases[] = {
    // The archive's index lies in its last 128 KB, well after this byte.
    {"unreadable byte in big.bin's data",
     [](testfs::Faults& f, const testzip::ArchiveLayout& l, uint64_t) {
       f.unreadableByte = l.entries[0].data + 1000;
     },
     {{"big.bin", ProblemKind::ReadFailed}},
     {{"big.bin", kOldBig}, {"sub/", ""}, {"sub/note.txt", "note"}, {"top.txt", "top"}}},
    {"every write fails",
     [](testfs::Faults& f, const testzip::ArchiveLayout&, uint64_t) { f.failWrites = true; },
     {{"big.bin", ProblemKind::WriteFailed},
      {"sub/note.txt", ProblemKind::WriteFailed},
      {"top.txt", ProblemKind::WriteFailed}},
     {{"big.bin", kOldBig}, {"sub/", ""}, {"top.txt", kOldTop}}},
    // The space big.bin's partial file took is free again once it is gone.
    {"disk full 100,000 bytes on",
     [](testfs::Faults& f, const testzip::ArchiveLayout&, uint64_t used) {
       f.capacity = used + 100000;
     },
     {{"big.bin", ProblemKind::WriteFailed}},
     {{"big.bin", kOldBig}, {"sub/", ""}, {"sub/note.txt", "note"}, {"top.txt", "top"}}},
    {"folder creation refused",
     [](testfs::Faults& f, const testzip::ArchiveLayout&, uint64_t) { f.refuseFolders = true; },
     {{"sub/note.txt", ProblemKind::FolderFailed}},
     {{"big.bin", kBig}, {"top.txt", "top"}}},
    {"written files cannot be closed",
     [](testfs::Faults& f, const testzip::ArchiveLayout&, uint64_t) { f.failCommits = true; },
     {{"big.bin", ProblemKind::WriteFailed},
      {"sub/note.txt", ProblemKind::WriteFailed},
      {"top.txt", ProblemKind::WriteFailed}},
     {{"big.bin", kOldBig}, {"sub/", ""}, {"top.txt", kOldTop}}},
};

// On one thread and on several; the disk is in memory, so no folder of the test's own.
class ExtractFaultTest : public ::testing::TestWithParam<unsigned> {};
UNZIP_INSTANTIATE_THREADED(ExtractFaultTest);

TEST_P(ExtractFaultTest, AFailingDiskCostsTheEntriesItMeetsAndLeavesNoPartialFile) {
  testzip::EntryOptions stored;
  stored.method = testzip::Method::Stored;
  testzip::ArchiveLayout layout;
  std::string archive = testzip::ZipBuilder()
                            .AddFile("big.bin", kBig, stored)
                            .AddFile("sub/note.txt", "note")
                            .AddFile("top.txt", "top")
                            .Build(&layout);
  for (const FaultCase& c : kFaultCases) {
    SCOPED_TRACE(c.name);
    testfs::MemoryFileSystem fs;
    fs.AddFile("archive.zip", archive);
    fs.AddFile("target/big.bin", kOldBig);
    fs.AddFile("target/top.txt", kOldTop);
    c.arrange(fs.faults(), layout, fs.BytesUsed());

    unzip::ExtractResult result =
        unzip::ExtractArchive("archive.zip", "target", {true, true, false}, fs, GetParam());

    ASSERT_EQ(result.error, unzip::ArchiveError::None) << result.detail;
    std::map<std::string, ProblemKind> problems;
    for (const unzip::Problem& p : result.problems) {
      problems[p.name] = p.kind;
      EXPECT_FALSE(p.detail.empty()) << unzip::Describe(p);
    }
    EXPECT_EQ(problems, c.problems);
    std::set<std::string> expectedNames;
    for (const auto& [name, content] : c.files) {
      expectedNames.insert(name);
      if (name.back() != '/') {
        EXPECT_EQ(fs.Read("target/" + name), content) << name;
      }
    }
    EXPECT_EQ(fs.Tree("target"), expectedNames);
  }
}

}  // namespace
