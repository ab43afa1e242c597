#include "setup/PassProgress.h"

#include <algorithm>

void TPassProgress::Plan(int pass, uint32_t entries) {
  passes_[IndexOf(pass)] = {State::Planned, entries, 0};
}

void TPassProgress::Begin(int pass) {
  Pass& p = passes_[IndexOf(pass)];
  if (p.state != State::Planned) p.entries = 0;
  p.state = State::Running;
  p.done = 0;
  running_ = IndexOf(pass);
}

void TPassProgress::Report(uint32_t entriesDone, uint32_t entriesTotal) {
  if (running_ < 0) return;
  // A report before the library has read the archive's directory says nothing yet.
  if (entriesTotal == 0 && entriesDone == 0) return;
  Pass& p = passes_[running_];
  p.entries = entriesTotal;
  p.done = std::min<uint64_t>(std::max<uint64_t>(p.done, entriesDone), p.entries);
}

void TPassProgress::End() {
  if (running_ < 0) return;
  Pass& p = passes_[running_];
  p.state = State::Ended;
  p.done = p.entries;
  running_ = -1;
}

void TPassProgress::Skip(int pass) { passes_[IndexOf(pass)] = {}; }

uint64_t TPassProgress::Done() const {
  uint64_t done = 0;
  for (const Pass& p : passes_) done += p.done;
  return done;
}

uint64_t TPassProgress::Total() const {
  uint64_t total = 0;
  for (const Pass& p : passes_) total += p.entries;
  return total;
}
