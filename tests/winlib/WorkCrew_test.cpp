// The crew on real threads: every job once in each of many runs back to back (a helper late
// for one run must not take a job of the next), a stop asked by the calling thread, no
// helpers at all.
#include "winlib/WorkCrew.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <vector>

#include "tests/common/HeldHelpers.h"

namespace {

TEST(WorkCrewTest, EachJobOnceInEveryRunAndAStopLeavesTheRestUntaken) {
  struct Case {
    const char* name;
    unsigned helpers;
  };
  for (const Case& c : {Case{"no helpers", 0}, Case{"three helpers", 3}}) {
    SCOPED_TRACE(c.name);
    winlib::WorkCrew crew(c.helpers);
    EXPECT_EQ(crew.Helpers(), c.helpers);
    const DWORD caller = ::GetCurrentThreadId();
    for (std::size_t count : {0u, 1u, 7u, 500u, 3u, 2000u}) {
      SCOPED_TRACE(count);
      std::vector<std::atomic<int>> calls(count);
      std::vector<std::size_t> asked;
      std::atomic<bool> askedElsewhere{false};
      crew.Run(
          count, [&](std::size_t i) { ++calls[i]; },
          [&](std::size_t i) {
            if (::GetCurrentThreadId() != caller) askedElsewhere = true;
            asked.push_back(i);
            return true;
          });
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(calls[i], 1) << i;
      EXPECT_FALSE(askedElsewhere) << "only the calling thread is asked";
      for (std::size_t i : asked) EXPECT_EQ(calls[i], 1) << "asked and then run: " << i;
    }

    // Stopped at the tenth job this thread takes: that job and all not yet taken stay uncalled,
    // and nothing runs after Run returns. Each helper is held in the job it took until this
    // thread has stopped taking jobs, so it cannot have taken more by then; once let go it
    // finishes that one and takes no other.
    std::vector<std::atomic<int>> calls(5000);
    std::size_t asked = 0, refused = SIZE_MAX;
    testenv::HeldHelpers held;
    crew.Run(
        calls.size(), [&](std::size_t i) { ++calls[i]; },
        [&](std::size_t i) {
          if (++asked < 10) return true;
          refused = i;
          return false;
        });
    std::size_t called = 0;
    for (const std::atomic<int>& n : calls) {
      EXPECT_LE(n, 1);
      called += n;
    }
    ASSERT_NE(refused, SIZE_MAX);
    EXPECT_EQ(calls[refused], 0);
    EXPECT_LE(held.took, crew.Helpers()) << "jobs the helpers took: at most the one each held";
    EXPECT_EQ(called, 9 + held.took) << "the nine this thread ran and those the helpers held";
    ::Sleep(50);
    std::size_t later = 0;
    for (const std::atomic<int>& n : calls) later += n;
    EXPECT_EQ(later, called) << "no job runs once Run has returned";
  }
}

}  // namespace
