// The progress over the passes and the entry count it starts from.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "setup/ArchiveEntries.h"
#include "setup/PassProgress.h"
#include "tests/common/TestEnv.h"
#include "tests/support/ZipBuilder.h"

namespace {

struct Point {
  uint64_t done, total;
  bool operator==(const Point&) const = default;
};

std::string Describe(const Point& p) {
  return std::to_string(p.done) + " of " + std::to_string(p.total);
}

TEST(PassProgress, CountsEveryPassThatRunsAndOnlyThose) {
  struct Case {
    const char* name;
    std::function<void(TPassProgress&)> steps;
    Point expected;
  };
  const Case cases[] = {
      {"planned, nothing run", [](TPassProgress& p) { p.Plan(0, 10); p.Plan(1, 5); }, {0, 15}},
      {"first pass halfway",
       [](TPassProgress& p) { p.Plan(0, 10); p.Plan(1, 5); p.Begin(0); p.Report(4, 10); },
       {4, 15}},
      {"the library's count replaces the estimate",
       [](TPassProgress& p) { p.Plan(0, 10); p.Plan(1, 5); p.Begin(0); p.Report(4, 12); },
       {4, 17}},
      {"a report of nothing keeps the estimate",
       [](TPassProgress& p) { p.Plan(0, 10); p.Begin(0); p.Report(0, 0); }, {0, 10}},
      {"reports out of order never go back",
       [](TPassProgress& p) { p.Plan(0, 10); p.Begin(0); p.Report(7, 10); p.Report(5, 10); },
       {7, 10}},
      {"an ended pass counts whole",
       [](TPassProgress& p) { p.Plan(0, 10); p.Plan(1, 5); p.Begin(0); p.Report(3, 10); p.End(); },
       {10, 15}},
      {"a skipped pass leaves the total",
       [](TPassProgress& p) { p.Plan(0, 10); p.Plan(2, 5); p.Begin(0); p.End(); p.Skip(2); },
       {10, 10}},
      {"a pass not planned adds what it reports",
       [](TPassProgress& p) { p.Plan(0, 10); p.Begin(0); p.End(); p.Begin(1); p.Report(1, 4); },
       {11, 14}},
      {"all three ended",
       [](TPassProgress& p) {
         p.Plan(0, 3); p.Plan(1, 2); p.Plan(2, 1);
         for (int i = 0; i < 3; ++i) { p.Begin(i); p.End(); }
       },
       {6, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPassProgress progress;
    c.steps(progress);
    EXPECT_EQ(Describe({progress.Done(), progress.Total()}), Describe(c.expected));
  }
}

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
