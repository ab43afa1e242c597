// The worker call that Setup's archive extraction runs under: the window thread goes on
// dispatching while the call runs, and a quit message that arrives meanwhile (another
// program, or a window of the installer ending it) neither ends the wait early nor is lost.
#include "setup/WorkerCall.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>

#include "windriver/WindowDriver.h"

namespace {

std::atomic<bool> noted{false};

LRESULT CALLBACK Note(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) noted = true;
  return ::DefWindowProcA(window, message, wParam, lParam);
}

TEST(WorkerCallTest, QuitDuringTheCallWaitsForItAndIsKeptForTheMessageLoop) {
  MSG message;
  ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, for the post
  WNDCLASSA noteClass{};
  noteClass.lpfnWndProc = &Note;
  noteClass.lpszClassName = "WorkerCallTestNote";
  ::RegisterClassA(&noteClass);
  HWND note = ::CreateWindowA(noteClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              nullptr, nullptr);
  ASSERT_TRUE(note);
  const DWORD caller = ::GetCurrentThreadId();
  std::atomic<bool> ended{false};
  bool succeeded = RunWhileDispatching([&] {
    EXPECT_TRUE(::PostThreadMessageA(caller, WM_QUIT, 7, 0));
    // A thread takes its posted messages in order: once the caller has dispatched this one,
    // it has taken the quit before it, and this call is still running.
    EXPECT_TRUE(::PostMessageA(note, WM_APP, 0, 0));
    EXPECT_TRUE(driver::WaitUntil([] { return noted.load(); })) << "the caller took no message";
    ended = true;
  });
  ::DestroyWindow(note);
  EXPECT_TRUE(succeeded);
  EXPECT_TRUE(ended) << "returned before the call had ended";
  ASSERT_TRUE(::PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
      << "the quit message was lost";
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_FALSE(::PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "posted twice";
}

}  // namespace
