// The entry count the progress starts from, read from an archive's end record.
#include "setup/ArchiveEntries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/common/TestEnv.h"
#include "testsupport/ZipBuilder.h"

namespace {

TEST(ArchiveEntryCount, ReadsTheEndRecord) {
  testenv::TempDir dir{"count"};
  auto three = [] {
    testzip::ZipBuilder zip;
    zip.AddFile("a.txt", "a").AddDirectory("b/").AddFile("b/c.txt", "c");
    return zip;
  };
  // An end-record signature inside the comment, with a comment length that does not reach
  // the end of the file from there.
  std::string trap = std::string("PK\x05\x06", 4) + std::string(18, '\x01');
  struct Case {
    const char* name;
    std::string bytes;
    uint32_t expected;
  };
  const Case cases[] = {
      {"three entries", three().Build(), 3},
      {"a comment holding the signature", three().SetComment(trap).Build(), 3},
      {"ZIP64 end records", three().ForceZip64End().Build(), 3},
      {"bytes after the comment", three().Build() + std::string(100, '\x07'), 3},
      {"a self-extractor's stub before the archive",
       three().Prefix("MZ stub of a self-extractor").ForceZip64End().Build(), 3},
      {"no entries", testzip::ZipBuilder().Build(), 0},
      {"not a ZIP archive", "This is a text file, not a ZIP archive.", 0},
      {"empty file", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir / (std::string(c.name) + ".zip");
    testenv::WriteFile(path, c.bytes);
    EXPECT_EQ(ArchiveEntryCount(path), c.expected);
  }
  EXPECT_EQ(ArchiveEntryCount(dir / "missing.zip"), 0u);
}

}  // namespace
