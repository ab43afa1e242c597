// Threads of one extraction keep to folders of their own while there are enough of them, so
// that they do not queue on one folder's lock. The schedule is played here step by step on
// one thread, each "thread" being the folder it is in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unzip/ExtractSchedule.h"

namespace {

struct Step {
  int thread;         // which of the players takes, or -1: entry `done` finishes
  const char* takes;  // the name it gets
  int done = -1;
};

struct ScheduleCase {
  const char* name;
  std::vector<const char*> entries;
  std::vector<Step> steps;
};

const ScheduleCase kScheduleCases[] = {
    {"threads start in folders of their own",
     {"a/1", "a/2", "b/1", "b/2"},
     {{0, "a/1"}, {1, "b/1"}, {0, "a/2"}, {1, "b/2"}}},
    {"threads share the one folder there is",
     {"x/1", "x/2", "x/3"},
     {{0, "x/1"}, {1, "x/2"}, {0, "x/3"}}},
    {"a thread whose folder ran dry takes the free folder that comes first",
     {"a/1", "b/1", "c/1", "c/2", "d/1"},
     {{0, "a/1"}, {1, "b/1"}, {0, "c/1"}, {1, "d/1"}, {1, "c/2"}}},
    {"with no folder free, a thread joins the one with the most work",
     {"a/1", "a/2", "b/1", "b/2", "b/3", "b/4"},
     {{0, "a/1"}, {1, "b/1"}, {0, "a/2"}, {0, "b/2"}, {2, "b/3"}}},
    {"a thread that shares a folder leaves for one that comes free",
     // The second b/x waits for the first: one name, so in directory order.
     {"a/1", "b/x", "a/2", "a/3", "a/4", "b/x"},
     {{0, "a/1"}, {1, "b/x"}, {1, "a/2"}, {-1, "", 1}, {1, "b/x"}, {0, "a/3"}}},
};

// Entries of the names given, in that order.
std::vector<unzip::Entry> EntriesNamed(const std::vector<const char*>& names) {
  std::vector<unzip::Entry> entries;
  for (const char* name : names) {
    unzip::Entry e;
    e.index = static_cast<uint32_t>(entries.size());
    e.name = e.rawName = name;
    entries.push_back(e);
  }
  return entries;
}

TEST(ExtractScheduleTest, ThreadsKeepToFoldersOfTheirOwn) {
  for (const ScheduleCase& c : kScheduleCases) {
    SCOPED_TRACE(c.name);
    std::vector<unzip::Entry> entries = EntriesNamed(c.entries);
    unzip::ExtractOrder order(entries, /*directoryNames=*/true);
    unzip::ExtractSchedule schedule(entries.size(), order);
    std::vector<uint32_t> at(3, unzip::ExtractSchedule::kNoFolder);
    for (size_t s = 0; s < c.steps.size(); ++s) {
      const Step& step = c.steps[s];
      SCOPED_TRACE("step " + std::to_string(s + 1));
      if (step.thread < 0) {
        unzip::Problem none;
        schedule.Done(static_cast<uint32_t>(step.done), unzip::EntryExtractor::Outcome::Skipped, {},
                      &none);
        continue;
      }
      std::optional<uint32_t> taken = schedule.Take(&at[step.thread]);
      ASSERT_TRUE(taken);
      EXPECT_EQ(entries[*taken].name, step.takes);
    }
  }
}

TEST(ExtractScheduleTest, EndsOnceEveryEntryHasFinished) {
  std::vector<unzip::Entry> entries(2);
  entries[0].name = entries[0].rawName = "a/1";
  entries[1].name = entries[1].rawName = "b/1";
  entries[1].index = 1;
  unzip::ExtractOrder order(entries, true);
  unzip::ExtractSchedule schedule(entries.size(), order);
  uint32_t first = unzip::ExtractSchedule::kNoFolder, second = first;
  unzip::Problem none;
  ASSERT_EQ(schedule.Take(&first), 0u);
  ASSERT_EQ(schedule.Take(&second), 1u);
  schedule.Done(0, unzip::EntryExtractor::Outcome::Skipped, {}, &none);
  schedule.Done(1, unzip::EntryExtractor::Outcome::Skipped, {}, &none);
  EXPECT_FALSE(schedule.Take(&first));
  EXPECT_FALSE(schedule.Take(&second));
}

// An archive may hold no entry that reaches the disk (every name refused, or only folders
// when names are flattened): each is handed out all the same, in the target folder, to be
// reported.
TEST(ExtractScheduleTest, EntriesThatReachNoFolderAreHandedOutFromTheTarget) {
  struct Case {
    const char* name;
    std::vector<const char*> entries;
    bool directoryNames;
  };
  const Case cases[] = {{"names refused", {"../x", "C:/y"}, true},
                        {"folders, names flattened", {"a/", "b/"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unzip::Entry> entries = EntriesNamed(c.entries);
    unzip::ExtractOrder order(entries, c.directoryNames);
    EXPECT_EQ(order.FolderCount(), 1u);
    unzip::ExtractSchedule schedule(entries.size(), order);
    uint32_t at = unzip::ExtractSchedule::kNoFolder;
    unzip::Problem none;
    for (uint32_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(order.FolderOf(i), 0u);
      ASSERT_EQ(schedule.Take(&at), i);
      schedule.Done(i, unzip::EntryExtractor::Outcome::Skipped, {}, &none);
    }
    EXPECT_FALSE(schedule.Take(&at));
  }
}

}  // namespace
