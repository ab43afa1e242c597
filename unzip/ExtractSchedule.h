#pragma once
// Which entry each thread of an extraction takes next. Entries are handed out only once
// every entry that ExtractOrder makes them wait for has finished, so any schedule leaves what
// one thread leaves; this one is about speed. A file system changes one folder at a time
// (making a file and giving it its name both lock the folder), so threads that write into
// one folder queue there: each thread keeps to a folder of its own while one is free, the
// lowest entry of it first, and when its own has nothing ready it takes the free folder
// whose next entry comes first in the directory. Only when every folder with work is taken
// does a thread join one, the one with the most entries ready, and it leaves again as soon
// as a folder is free.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "unzip/EntryExtractor.h"
#include "unzip/EntryOutcomes.h"
#include "unzip/ExtractOrder.h"

namespace unzip {

class ExtractSchedule {
 public:
  // The folder of a thread that has taken nothing yet.
  static constexpr uint32_t kNoFolder = UINT32_MAX;

  ExtractSchedule(size_t entries, const ExtractOrder& order);

  // The next entry for the thread in folder *at, which it updates, or nullopt when every
  // entry has finished or the run has stopped. Waits while nothing is ready.
  std::optional<uint32_t> Take(uint32_t* at);
  // What `entry` did (*problem when it failed); hands out the entries that waited only for it.
  void Done(uint32_t entry, EntryExtractor::Outcome outcome, const Committed& committed,
            Problem* problem);
  // Stops handing out entries; the first exception is kept for the caller.
  void Fail(std::exception_ptr failure);

  std::exception_ptr failure() const { return failure_; }

  // Told each time a thread of any extraction waits because no entry is ready anywhere, so
  // that a test holding one entry knows when nothing else will run until it lets go.
  class Watch {
   public:
    virtual ~Watch() = default;
    // On the waiting thread, with the schedule locked: it must not call into the extraction.
    virtual void Waiting() = 0;
  };
  // Watch is told of every extraction from now on; nullptr ends it. Set it between runs only.
  static void SetWatch(Watch* watch);
  const EntryOutcomes& outcomes() const { return outcomes_; }
  std::vector<Problem>& problems() { return problems_; }

 private:
  struct FolderWork {
    std::vector<uint32_t> ready;  // a heap, lowest entry on top
    uint32_t threads = 0;         // threads working in the folder
  };

  void Unfree(uint32_t folder);
  void Refree(uint32_t folder);
  void Push(uint32_t entry);
  uint32_t Pop(uint32_t folder);
  void Leave(uint32_t* at);
  void Join(uint32_t folder, uint32_t* at);
  void Move(uint32_t* at);

  const ExtractOrder& order_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<uint32_t> waits_;
  EntryOutcomes outcomes_;
  std::vector<Problem> problems_;
  size_t remaining_;
  std::vector<FolderWork> folders_;
  // The folders with work and no thread, by their lowest ready entry: (entry, folder).
  std::set<std::pair<uint32_t, uint32_t>> free_;
  std::vector<uint32_t> busy_;  // the folders that threads are in, once per thread
  bool stopped_ = false;
  std::exception_ptr failure_;
};

}  // namespace unzip
