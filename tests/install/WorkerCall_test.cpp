// The worker call that Setup's archive extraction runs under: the window thread goes on
// dispatching while the call runs, and a quit message that arrives meanwhile (another
// program, or a window of the installer ending it) neither ends the wait early nor is lost.
#include "setup/WorkerCall.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(WorkerCallTest, QuitDuringTheCallWaitsForItAndIsKeptForTheMessageLoop) {
  MSG message;
  ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, for the post
  const DWORD caller = ::GetCurrentThreadId();
  std::atomic<bool> ended{false};
  bool succeeded = RunWhileDispatching([&] {
    EXPECT_TRUE(::PostThreadMessageA(caller, WM_QUIT, 7, 0));
    // Long enough for the caller to take the message while this call is still running.
    ::Sleep(300);
    ended = true;
  });
  EXPECT_TRUE(succeeded);
  EXPECT_TRUE(ended) << "returned before the call had ended";
  ASSERT_TRUE(::PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
      << "the quit message was lost";
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_FALSE(::PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "posted twice";
}

}  // namespace
