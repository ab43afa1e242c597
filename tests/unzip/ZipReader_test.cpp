// Archives refused as a whole write nothing; ZIP64 archives and archives with a prefix are
// read through their end records.

#include <map>

#include "tests/unzip/ExtractFixture.h"

namespace {

using testzip::ZipBuilder;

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
       testzip::PutU32(b, l.entries[1].centralHeader + 42, 10);
       return b;
     }},
    {"two entries share one local header", unzip::ArchiveError::OverlappingEntries,
     [] {
       testzip::ArchiveLayout l;
       std::string b = GoodArchive(&l);
       testzip::PutU32(b, l.entries[2].centralHeader + 42, 0);
       return b;
     }},
    {"last entry runs into the directory", unzip::ArchiveError::OverlappingEntries,
     [] {
       testzip::ArchiveLayout l;
       std::string b = GoodArchive(&l);
       testzip::PutU32(b, l.entries[2].centralHeader + 20, 5000);
       return b;
     }},
    {"entry count larger than the directory holds", unzip::ArchiveError::TooManyEntries,
     [] {
       testzip::ArchiveLayout l;
       std::string b = GoodArchive(&l);
       testzip::PutU16(b, l.endRecord + 8, 60000);
       testzip::PutU16(b, l.endRecord + 10, 60000);
       return b;
     }},
    {"directory size past the file", unzip::ArchiveError::DirectoryOutsideFile,
     [] {
       testzip::ArchiveLayout l;
       std::string b = GoodArchive(&l);
       testzip::PutU32(b, l.endRecord + 12, 0x7FFFFFF0);
       return b;
     }},
    {"directory offset past the file", unzip::ArchiveError::DirectoryOutsideFile,
     [] {
       testzip::ArchiveLayout l;
       std::string b = GoodArchive(&l);
       testzip::PutU32(b, l.endRecord + 16, 0xFFFFFF00);
       return b;
     }},
    {"entry count smaller than the records", unzip::ArchiveError::BadDirectory,
     [] {
       testzip::ArchiveLayout l;
       std::string b = GoodArchive(&l);
       testzip::PutU16(b, l.endRecord + 8, 2);
       testzip::PutU16(b, l.endRecord + 10, 2);
       return b;
     }},
    {"spanned archive", unzip::ArchiveError::MultiDisk,
     [] {
       testzip::ArchiveLayout l;
       std::string b = GoodArchive(&l);
       testzip::PutU16(b, l.endRecord + 4, 1);
       return b;
     }},
    {"ZIP64 end record missing", unzip::ArchiveError::BadZip64Record,
     [] {
       testzip::ArchiveLayout l;
       std::string b = ZipBuilder().AddFile("a", "a").ForceZip64End().Build(&l);
       b[l.endRecord - 20 - 56] = 'X';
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
// take minutes; there the entries go to a file system that records what would be written
// (the Win32 seam itself is exercised by every other test). Natively they go to disk.
class RecordingFileSystem : public unzip::FileSystem {
 public:
  class Output : public unzip::OutputFile {
   public:
    Output(RecordingFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
    bool Write(const void* data, size_t size, std::string*) override {
      content_.append(static_cast<const char*>(data), size);
      return true;
    }
    unzip::CommitStatus Commit(unzip::Ticks, unzip::Committed* done, std::string*) override {
      fs_.files[path_] = std::move(content_);
      *done = {fs_.NextId(), std::nullopt};
      return unzip::CommitStatus::Done;
    }

   private:
    RecordingFileSystem& fs_;
    std::string path_, content_;
  };
  char Separator() const override { return NativeFileSystem().Separator(); }
  std::unique_ptr<unzip::ArchiveFile> OpenArchive(const std::string& path, std::string* error) override {
    return NativeFileSystem().OpenArchive(path, error);
  }
  bool MakeDirectory(const std::string&, std::string*) override { return true; }
  std::unique_ptr<unzip::Folder> OpenTarget(const std::string& path, std::string*) override {
    return std::make_unique<unzip::Folder>(path, NextId());
  }
  std::unique_ptr<unzip::Folder> OpenFolder(unzip::Folder& parent, const std::string& name, bool*,
                                            std::string*) override {
    return std::make_unique<unzip::Folder>(Join(parent, name), NextId());
  }
  unzip::FileInfo Stat(unzip::Folder&, const std::string&) override { return {}; }
  std::unique_ptr<unzip::OutputFile> CreateOutput(unzip::Folder& folder, const std::string& name,
                                                  std::string*) override {
    return std::make_unique<Output>(*this, Join(folder, name));
  }
  void RemoveLeftovers(unzip::Folder&) override {}
  std::optional<unzip::Ticks> LocalToUtc(const unzip::CivilTime& t) override {
    return NativeFileSystem().LocalToUtc(t);
  }
  std::map<std::string, std::string> files;

 private:
  std::string Join(const unzip::Folder& folder, const std::string& name) const {
    return folder.path() + Separator() + name;
  }
  unzip::FileId NextId() { return {0, ++ids_}; }
  uint64_t ids_ = 0;
};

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
  ASSERT_EQ(testzip::GetU32(bytes, bytes.size() - 22), 0x06054b50u);
#ifdef _WIN32
  fs::path archive = root() / "archive.zip";
  testzip::WriteBytes(archive, bytes);
  RecordingFileSystem recorder;
  unzip::ExtractResult result =
      unzip::ExtractArchive(Utf8(archive), Utf8(target()), Overwrite(), recorder, 1);
  auto read = [&](const char* relative) {
    return recorder.files[Utf8((target() / FromUtf8(relative)).make_preferred())];
  };
  EXPECT_EQ(recorder.files.size(), static_cast<size_t>(kCount));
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

TEST_F(ZipReaderTest, EmptyArchiveIsNotAnError) {
  unzip::ExtractResult result = Extract(ZipBuilder(), Overwrite());
  EXPECT_EQ(result.error, unzip::ArchiveError::None);
  EXPECT_EQ(result.filesWritten, 0u);
}

}  // namespace
