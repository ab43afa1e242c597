#pragma once
// A few threads that help the calling thread through a list of independent jobs. It serves
// jobs that mostly wait for the system: under Wine every file call is a round trip to the one
// wineserver, and while one thread waits for its answer another can prepare its next call.
// The calling thread takes jobs too, and only it is asked whether to go on, so what it alone
// may do (pump a window's messages) stays on it.

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

namespace winlib {

class WorkCrew {
 public:
  // Starts up to Helpers threads; fewer when the system makes fewer (Helpers() says how many).
  explicit WorkCrew(unsigned helpers);
  // The helpers end; no Run is under way then.
  ~WorkCrew();
  WorkCrew(const WorkCrew&) = delete;
  WorkCrew& operator=(const WorkCrew&) = delete;

  // Calls Job(i) at most once for each i below Count, on this thread and the helpers at once,
  // in no set order. Before each job this thread takes, GoOn(i) is asked; false stops the run:
  // that job and those nobody has taken yet are not called, and the helpers finish the one
  // they hold. Returns once every job called has returned. Job must not throw; when GoOn
  // throws, the run stops the same way and the exception leaves Run after the helpers.
  void Run(std::size_t count, const std::function<void(std::size_t)>& job,
           const std::function<bool(std::size_t)>& goOn);

  unsigned Helpers() const { return static_cast<unsigned>(threads_.size()); }

  // As many helpers as there are processors beside this one, at most Limit.
  static unsigned HelpersFor(unsigned limit);

  // What a test sees of every crew's runs, so that it can hold a helper at a point fixed by
  // construction instead of by the threads' speed. There is none unless a test sets one:
  // only code inside the process can, and the programs never do.
  class Watch {
   public:
    virtual ~Watch() = default;
    // On a helper, once it has taken job Index and before it calls it.
    virtual void Took(std::size_t index) = 0;
    // On the calling thread, once no job can be taken any more (the run stopped or every job
    // was taken), before it waits for the helpers to finish theirs. Neither may throw.
    virtual void Ending() = 0;
  };
  // Watch is told of every run from now on; nullptr ends it. Set it between runs only.
  static void SetWatch(Watch* watch);

 private:
  static DWORD WINAPI HelperMain(void* crew);
  void Help();
  // Takes the next job of the current run; false when there is none.
  bool Take(std::size_t& index);

  SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE started_ = CONDITION_VARIABLE_INIT;   // a run began, or the crew ends
  CONDITION_VARIABLE finished_ = CONDITION_VARIABLE_INIT;  // a helper is through with a run
  // The current run, read by the helpers under the lock when they join it.
  const std::function<void(std::size_t)>* job_ = nullptr;
  std::size_t count_ = 0;
  std::atomic<std::size_t> next_{0};  // the next job to take
  std::atomic<bool> stop_{false};     // the caller said to stop
  unsigned run_ = 0;         // which run is under way, counted from 1
  unsigned through_ = 0;     // helpers through with it
  bool ending_ = false;
  std::vector<HANDLE> threads_;
};

}  // namespace winlib
