// Archives refused as a whole write nothing; ZIP64 archives and archives with a prefix are
// read through their end records.

#include <algorithm>

#include "testsupport/MemoryFileSystem.h"
#include "tests/unzip/ExtractFixture.h"
#include "unzip/Format.h"

namespace {

using testzip::ZipBuilder;
using namespace unzip::format;

std::string GoodArchive(testzip::ArchiveLayout* layout) {
  ZipBuilder zip;
  zip.AddFile("one.txt", std::string(300, '1')).AddFile("two.txt", "two").AddFile("three.txt", "3");
  return zip.Build(layout);
}

struct RefusedCase {
  const char* name;
  unzip::ArchiveError error;
  std::string (*make)();
};

const RefusedCase kRefusedCases[] = {
    {"no end record, local headers only", unzip::ArchiveError::NoEndRecord,
     [] {
       testzip::ArchiveLayout l;
       std::string b = GoodArchive(&l);
       return b.substr(0, l.centralDirectory);
     }},
    {"truncated inside the central directory", unzip::ArchiveError::NoEndRecord,
     [] {
       testzip::ArchiveLayout l;
       std::string b = GoodArchive(&l);
       return b.substr(0, l.centralDirectory + 30);
     }},
    {"truncated inside the end record", unzip::ArchiveError::NoEndRecord,
     [] {
       testzip::ArchiveLayout l;
       std::string b = GoodArchive(&l);
       return b.substr(0, b.size() - 5);
     }},
    {"second entry's data overlaps the first", unzip::ArchiveError::OverlappingEntries,
     [] {
       testzip::ArchiveLayout l;
       std::string b = GoodArchive(&l);
       testzip::PutU32(b, l.entries[1].centralHeader + central_header::kLocalHeaderOffset, 10);
       return b;
     }},
    {"two entries share one local header", unzip::ArchiveError::OverlappingEntries,
     [] {
       testzip::ArchiveLayout l;
       std::string b = GoodArchive(&l);
       testzip::PutU32(b, l.entries[2].centralHeader + central_header::kLocalHeaderOffset, 0);
       return b;
     }},
    {"last entry runs into the directory", unzip::ArchiveError::OverlappingEntries,
     [] {
       testzip::ArchiveLayout l;
       std::string b = GoodArchive(&l);
       testzip::PutU32(b, l.entries[2].centralHeader + central_header::kCompressedSize, 5000);
       return b;
     }},
    {"entry count larger than the directory holds", unzip::ArchiveError::TooManyEntries,
     [] {
       testzip::ArchiveLayout l;
       std::string b = GoodArchive(&l);
       testzip::PutU16(b, l.endRecord + end_record::kEntriesOnDisk, 60000);
       testzip::PutU16(b, l.endRecord + end_record::kEntries, 60000);
       return b;
     }},
    {"directory size past the file", unzip::ArchiveError::DirectoryOutsideFile,
     [] {
       testzip::ArchiveLayout l;
       std::string b = GoodArchive(&l);
       testzip::PutU32(b, l.endRecord + end_record::kDirectorySize, 0x7FFFFFF0);
       return b;
     }},
    {"directory offset past the file", unzip::ArchiveError::DirectoryOutsideFile,
     [] {
       testzip::ArchiveLayout l;
       std::string b = GoodArchive(&l);
       testzip::PutU32(b, l.endRecord + end_record::kDirectoryOffset, 0xFFFFFF00);
       return b;
     }},
    {"entry count smaller than the records", unzip::ArchiveError::BadDirectory,
     [] {
       testzip::ArchiveLayout l;
       std::string b = GoodArchive(&l);
       testzip::PutU16(b, l.endRecord + end_record::kEntriesOnDisk, 2);
       testzip::PutU16(b, l.endRecord + end_record::kEntries, 2);
       return b;
     }},
    {"spanned archive", unzip::ArchiveError::MultiDisk,
     [] {
       testzip::ArchiveLayout l;
       std::string b = GoodArchive(&l);
       testzip::PutU16(b, l.endRecord + end_record::kDisk, 1);
       return b;
     }},
    {"ZIP64 end record missing", unzip::ArchiveError::BadZip64Record,
     [] {
       testzip::ArchiveLayout l;
       std::string b = ZipBuilder().AddFile("a", "a").ForceZip64End().Build(&l);
       b[l.endRecord - kZip64LocatorSize - kZip64EndRecordSize] = 'X';
       return b;
     }},
};

class ZipReaderTest : public ExtractTest {};

TEST_F(ZipReaderTest, DamagedArchivesAreRefusedWithNothingWritten) {
  for (const RefusedCase& c : kRefusedCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(target());
    unzip::ExtractResult result = Extract(c.make(), Overwrite());
    EXPECT_EQ(result.error, c.error) << unzip::Describe(result.error) << ": " << result.detail;
    EXPECT_EQ(result.filesWritten, 0u);
    EXPECT_EQ(Tree(), std::set<std::string>{});
  }
}

// Under Wine every file creation is a round trip to the wine server, and 70,000 of them
// take minutes; there the entries go to the file system in memory (the Win32 seam itself is
// exercised by every other test). Natively they go to disk.
TEST_F(ZipReaderTest, Zip64ArchiveWith70000Entries) {
  ZipBuilder zip;
  testzip::EntryOptions stored;
  stored.method = testzip::Method::Stored;
  constexpr int kCount = 70000;
  for (int i = 0; i < kCount; ++i) {
    // Folders of 100 keep each folder small.
    std::string name = std::to_string(i / 100);
    name.insert(0, 1, 'd');
    name += '/';
    name += std::to_string(i);
    zip.AddFile(std::move(name), std::to_string(i), stored);
  }
  std::string bytes = zip.Build();
  ASSERT_EQ(testzip::GetU32(bytes, bytes.size() - kEndRecordSize), kEndRecordSignature);
#ifdef _WIN32
  testfs::MemoryFileSystem memory;
  memory.AddFile("archive.zip", bytes);
  unzip::ExtractResult result = unzip::ExtractArchive("archive.zip", "target", Overwrite(), memory);
  auto read = [&](const char* relative) {
    return memory.Read(std::string("target/") + relative).value_or("(missing)");
  };
  std::set<std::string> tree = memory.Tree("target");
  EXPECT_EQ(std::count_if(tree.begin(), tree.end(), [](const std::string& name) {
              return name.back() != '/';
            }),
            kCount);
#else
  unzip::ExtractResult result = Extract(bytes, Overwrite());
  auto read = [&](const char* relative) { return Read(std::string("target/") + relative); };
#endif
  ASSERT_EQ(result.error, unzip::ArchiveError::None) << result.detail;
  EXPECT_EQ(result.filesWritten, static_cast<uint32_t>(kCount));
  EXPECT_TRUE(result.problems.empty());
  EXPECT_EQ(read("d0/0"), "0");
  EXPECT_EQ(read("d699/69999"), "69999");
}

TEST_F(ZipReaderTest, Zip64FieldsAndEndRecords) {
  testzip::EntryOptions zip64;
  zip64.zip64 = true;
  ZipBuilder zip;
  zip.AddFile("big.bin", std::string(100000, 'b'), zip64).AddFile("small.txt", "s").ForceZip64End();
  unzip::ExtractResult result = Extract(zip, Overwrite());
  ASSERT_EQ(result.error, unzip::ArchiveError::None) << result.detail;
  EXPECT_EQ(result.filesWritten, 2u);
  EXPECT_EQ(Read("target/big.bin"), std::string(100000, 'b'));
}

TEST_F(ZipReaderTest, PrefixedArchivesAreFoundThroughTheirEndRecords) {
  for (bool zip64 : {false, true}) {
    SCOPED_TRACE(zip64 ? "zip64" : "plain");
    fs::remove_all(target());
    ZipBuilder zip;
    zip.Prefix("#!/bin/sh\nexec self-extractor \"$0\"\n").AddFile("in.txt", "inside")
        .SetComment("archive comment");
    if (zip64) zip.ForceZip64End();
    unzip::ExtractResult result = Extract(zip, Overwrite());
    ASSERT_EQ(result.error, unzip::ArchiveError::None) << result.detail;
    EXPECT_EQ(Read("target/in.txt"), "inside");
  }
}

// A directory may list the entries in another order than the file holds them; each entry's
// data must still end where the entry after it in the file begins. Here the directory holds
// first.txt, second.txt and third.txt backwards.
TEST_F(ZipReaderTest, EntriesEndWhereTheNextInTheFileBegins) {
  struct Case {
    const char* name;
    int widened;  // the entry whose local header claims a longer name, running into the next
    std::set<std::string> tree;
  };
  const Case cases[] = {
      {"every entry within its extent",
       -1,
       {"target/", "target/first.txt", "target/second.txt", "target/third.txt"}},
      {"the file's first entry runs into the second",
       0,
       {"target/", "target/second.txt", "target/third.txt"}},
      {"the file's second entry runs into the third",
       1,
       {"target/", "target/first.txt", "target/third.txt"}},
  };
  const char* names[] = {"first.txt", "second.txt", "third.txt"};
  testzip::EntryOptions stored;
  stored.method = testzip::Method::Stored;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(target());
    ZipBuilder zip;
    for (const char* name : names) zip.AddFile(name, std::string(100, name[0]), stored);
    testzip::ArchiveLayout l;
    std::string b = zip.Build(&l);
    std::string records[3];
    for (size_t i = 0; i < 3; ++i) {
      uint64_t end = i + 1 < 3 ? l.entries[i + 1].centralHeader : l.endRecord;
      records[i] = b.substr(l.entries[i].centralHeader, end - l.entries[i].centralHeader);
    }
    b.replace(l.centralDirectory, l.endRecord - l.centralDirectory,
              records[2] + records[1] + records[0]);
    if (c.widened >= 0) {
      uint64_t field = l.entries[c.widened].localHeader + local_header::kNameLength;
      testzip::PutU16(b, field, static_cast<uint16_t>(strlen(names[c.widened]) + 50));
    }
    unzip::ExtractResult result = Extract(b, Overwrite());
    ASSERT_EQ(result.error, unzip::ArchiveError::None) << result.detail;
    EXPECT_EQ(Tree(), c.tree);
    if (c.widened < 0) {
      EXPECT_TRUE(result.problems.empty());
      EXPECT_EQ(Read("target/second.txt"), std::string(100, 's'));
    } else {
      ASSERT_EQ(result.problems.size(), 1u);
      EXPECT_EQ(result.problems[0].name, names[c.widened]);
      EXPECT_EQ(result.problems[0].kind, unzip::ProblemKind::DataOutsideEntry)
          << unzip::Describe(result.problems[0]);
    }
  }
}

TEST_F(ZipReaderTest, EmptyArchiveIsNotAnError) {
  unzip::ExtractResult result = Extract(ZipBuilder(), Overwrite());
  EXPECT_EQ(result.error, unzip::ArchiveError::None);
  EXPECT_EQ(result.filesWritten, 0u);
}

}  // namespace

namespace {

// The directory is read a window at a time: records that straddle the windows' edges (each
// here carries 60,000 bytes of an extra field the reader does not know), names that decode
// to other text (CP437) and names that do not, all come out whole, also once the index has
// been moved.
TEST(ZipReaderNamesTest, NamesOfADirectoryLargerThanItsReadingWindow) {
  ZipBuilder zip;
  testzip::EntryOptions padded;
  padded.centralExtra = std::string("\xFE\xCA\x60\xEA", 4) + std::string(60000, 'p');
  constexpr int kCount = 60;  // 3.6 MB of directory
  for (int i = 0; i < kCount; ++i) {
    std::string name = (i % 2 == 0 ? "plain" : "caf\x82") + std::to_string(i);
    zip.AddFile(name, "x", padded);
  }
  testfs::MemoryFileSystem memory;
  memory.AddFile("archive.zip", zip.Build());
  std::string error;
  std::unique_ptr<unzip::ArchiveFile> archive = memory.OpenArchive("archive.zip", &error);
  ASSERT_TRUE(archive) << error;
  unzip::ArchiveIndex read = unzip::ReadArchiveIndex(*archive);
  unzip::ArchiveIndex index = std::move(read);
  ASSERT_EQ(index.error, unzip::ArchiveError::None) << index.detail;
  ASSERT_EQ(index.entries.size(), static_cast<size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    const unzip::Entry& e = index.entries[i];
    EXPECT_EQ(e.rawName, (i % 2 == 0 ? "plain" : "caf\x82") + std::to_string(i));
    EXPECT_EQ(e.name, (i % 2 == 0 ? "plain" : "caf\xC3\xA9") + std::to_string(i));
  }
}

}  // namespace
