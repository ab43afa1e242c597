#include "unzip/ExtractSchedule.h"

#include <algorithm>
#include <atomic>
#include <functional>

namespace unzip {
namespace {
using LowestFirst = std::greater<uint32_t>;
std::atomic<ExtractSchedule::Watch*> watch{nullptr};
}  // namespace

void ExtractSchedule::SetWatch(Watch* w) { watch = w; }

ExtractSchedule::ExtractSchedule(size_t entries, const ExtractOrder& order)
    : order_(order),
      waits_(entries),
      outcomes_(entries),
      remaining_(entries),
      folders_(order.FolderCount()) {
  for (uint32_t i = 0; i < entries; ++i) {
    for (const uint32_t* f = order.FollowersBegin(i); f != order.FollowersEnd(i); ++f) ++waits_[*f];
  }
  for (uint32_t i = 0; i < entries; ++i) {
    // In ascending order, which is a heap already.
    if (waits_[i] == 0) folders_[order.FolderOf(i)].ready.push_back(i);
  }
  for (uint32_t f = 0; f < folders_.size(); ++f) Refree(f);
}

std::optional<uint32_t> ExtractSchedule::Take(uint32_t* at) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopped_ && remaining_ != 0) {
    bool shared = *at != kNoFolder && folders_[*at].threads > 1;
    if (*at == kNoFolder || folders_[*at].ready.empty() || (shared && !free_.empty())) Move(at);
    if (*at != kNoFolder && !folders_[*at].ready.empty()) return Pop(*at);
    // Move found nothing ready in any folder.
    if (Watch* w = watch) w->Waiting();
    changed_.wait(lock);
  }
  Leave(at);
  return std::nullopt;
}

void ExtractSchedule::Done(uint32_t entry, EntryExtractor::Outcome outcome,
                           const Committed& committed, Problem* problem) {
  std::lock_guard<std::mutex> lock(mutex_);
  outcomes_.Record(entry, outcome, committed);
  if (outcome == EntryExtractor::Outcome::Failed) problems_.push_back(std::move(*problem));
  --remaining_;
  bool woken = remaining_ == 0;
  for (const uint32_t* f = order_.FollowersBegin(entry); f != order_.FollowersEnd(entry); ++f) {
    if (--waits_[*f] == 0) {
      Push(*f);
      woken = true;
    }
  }
  if (woken) changed_.notify_all();
}

void ExtractSchedule::Fail(std::exception_ptr failure) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!failure_) failure_ = failure;
  stopped_ = true;
  changed_.notify_all();
}

// free_ holds a folder with work and no thread under its lowest ready entry, so the key
// changes with the folder's heap and its threads: taken out before, put back after.
void ExtractSchedule::Unfree(uint32_t f) {
  if (folders_[f].threads == 0 && !folders_[f].ready.empty()) {
    free_.erase({folders_[f].ready.front(), f});
  }
}

void ExtractSchedule::Refree(uint32_t f) {
  if (folders_[f].threads == 0 && !folders_[f].ready.empty()) {
    free_.emplace(folders_[f].ready.front(), f);
  }
}

void ExtractSchedule::Push(uint32_t entry) {
  uint32_t f = order_.FolderOf(entry);
  Unfree(f);
  std::vector<uint32_t>& ready = folders_[f].ready;
  ready.push_back(entry);
  std::push_heap(ready.begin(), ready.end(), LowestFirst());
  Refree(f);
}

uint32_t ExtractSchedule::Pop(uint32_t f) {
  // Only from a folder a thread is in, which free_ does not hold.
  std::vector<uint32_t>& ready = folders_[f].ready;
  std::pop_heap(ready.begin(), ready.end(), LowestFirst());
  uint32_t entry = ready.back();
  ready.pop_back();
  return entry;
}

void ExtractSchedule::Leave(uint32_t* at) {
  if (*at == kNoFolder) return;
  --folders_[*at].threads;
  Refree(*at);
  busy_.erase(std::find(busy_.begin(), busy_.end(), *at));
  *at = kNoFolder;
}

void ExtractSchedule::Join(uint32_t f, uint32_t* at) {
  Unfree(f);
  ++folders_[f].threads;
  busy_.push_back(f);
  *at = f;
}

// To the free folder whose next entry comes first, else into the taken folder with the most
// entries ready; with nothing ready anywhere the thread waits in the folder it was in.
void ExtractSchedule::Move(uint32_t* at) {
  uint32_t from = *at;
  Leave(at);
  if (!free_.empty()) {
    Join(free_.begin()->second, at);
    return;
  }
  uint32_t best = kNoFolder;
  for (uint32_t f : busy_) {
    if (best == kNoFolder || folders_[f].ready.size() > folders_[best].ready.size()) best = f;
  }
  if (best != kNoFolder && !folders_[best].ready.empty()) {
    Join(best, at);
  } else if (from != kNoFolder) {
    Join(from, at);
  }
}

}  // namespace unzip
