// The progress over the passes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "setup/PassProgress.h"

namespace {

// Runs short scripts of calls on a fresh TPassProgress and compares the done and total counts left
// at the end with the expected pair. A table row holds the script as a lambda, so a new case needs
// no change to the loop.
struct Point {
  uint64_t done, total;
  bool operator==(const Point&) const = default;
};

// GoogleTest would print a Point as raw bytes; as text, a failed comparison reads like "4 of 17".
std::string Describe(const Point& p) {
  return std::to_string(p.done) + " of " + std::to_string(p.total);
}

TEST(PassProgress, CountsEveryPassThatRunsAndOnlyThose) {
  struct Case {
    const char* name;
    std::function<void(TPassProgress&)> steps;
    Point expected;
  };
  // Totals are sums over passes: a report of 4 of 12 turns the planned 10 + 5 into 12 + 5 = 17,
  // and skipping the 5 leaves 10.
  const Case cases[] = {
      {"planned, nothing run", [](TPassProgress& p) { p.Plan(1, 10); p.Plan(2, 5); }, {0, 15}},
      {"first pass halfway",
       [](TPassProgress& p) { p.Plan(1, 10); p.Plan(2, 5); p.Begin(1); p.Report(4, 10); },
       {4, 15}},
      {"the library's count replaces the estimate",
       [](TPassProgress& p) { p.Plan(1, 10); p.Plan(2, 5); p.Begin(1); p.Report(4, 12); },
       {4, 17}},
      {"a report of nothing keeps the estimate",
       [](TPassProgress& p) { p.Plan(1, 10); p.Begin(1); p.Report(0, 0); }, {0, 10}},
      {"reports out of order never go back",
       [](TPassProgress& p) { p.Plan(1, 10); p.Begin(1); p.Report(7, 10); p.Report(5, 10); },
       {7, 10}},
      {"an ended pass counts whole",
       [](TPassProgress& p) { p.Plan(1, 10); p.Plan(2, 5); p.Begin(1); p.Report(3, 10); p.End(); },
       {10, 15}},
      {"a skipped pass leaves the total",
       [](TPassProgress& p) { p.Plan(1, 10); p.Plan(3, 5); p.Begin(1); p.End(); p.Skip(3); },
       {10, 10}},
      {"a pass not planned adds what it reports",
       [](TPassProgress& p) { p.Plan(1, 10); p.Begin(1); p.End(); p.Begin(2); p.Report(1, 4); },
       {11, 14}},
      {"all three ended",
       [](TPassProgress& p) {
         p.Plan(1, 3); p.Plan(2, 2); p.Plan(3, 1);
         // No pass reports here, so End alone must credit each estimate: 3 + 2 + 1 = 6.
         for (int pass = 1; pass <= 3; ++pass) { p.Begin(pass); p.End(); }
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

}  // namespace
