#pragma once
// The install's progress over its extraction passes, as one bar: the entries dealt with so far
// of all the passes that run. Before the first pass the total is what the archives' end
// records say for the passes expected to run; once a pass runs, the library's own count for
// it replaces its estimate, and a pass that turns out not to run (an earlier pass made the
// folder that it tests for) leaves the total. The count done only grows, and a run that
// gets through ends with the bar full.

#include <array>
#include <cstdint>

#include "kit/DataPasses.h"

class TPassProgress {
 public:
  // Pass, here and below, is the pass's number: kit::kMainPass (1) to kit::kPassCount (3).
  // Pass is expected to run, with this many entries.
  void Plan(int pass, uint32_t entries);
  // Pass starts; one that was not planned counts from its first report.
  void Begin(int pass);
  // The running pass's counts, as the library reports them.
  void Report(uint32_t entriesDone, uint32_t entriesTotal);
  // The running pass has ended: all of its entries count as done.
  void End();
  // Pass will not run after all.
  void Skip(int pass);

  uint64_t Done() const;
  uint64_t Total() const;

 private:
  enum class State { None, Planned, Running, Ended };
  struct Pass {
    State state = State::None;
    uint64_t entries = 0;
    uint64_t done = 0;
  };
  // Where pass number Pass is kept in passes_.
  static int IndexOf(int pass) { return pass - kit::kMainPass; }

  std::array<Pass, kit::kPassCount> passes_{};
  int running_ = -1;  // an index of passes_
};
