#include "setup/WorkerCall.h"

#include <windows.h>
#include <process.h>

#include "winlib/Owner.h"
#include "winlib/ui/Application.h"

namespace {

struct Call {
  const std::function<void()>* work;
  bool succeeded = false;
};

// Nothing may leave a thread's start routine: an exception there ends the process.
unsigned __stdcall RunCall(void* argument) noexcept {
  auto* call = static_cast<Call*>(argument);
  try {
    (*call->work)();
    call->succeeded = true;
  } catch (...) {
    call->succeeded = false;
  }
  return 0;
}

}  // namespace

bool RunWhileDispatching(const std::function<void()>& work) {
  Call call{&work};
  // _beginthreadex rather than CreateThread: the worker uses the C runtime.
  winlib::Handle thread(reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, &RunCall, &call, 0, nullptr)));
  if (!thread) {
    RunCall(&call);
    return call.succeeded;
  }
  bool quit = false;
  int exitCode = 0;
  HANDLE handles[] = {thread.get()};
  for (;;) {
    // MWMO_INPUTAVAILABLE: also wake for messages that are already queued but were seen by
    // an earlier peek, or they would wait until the next one arrives.
    DWORD woke = ::MsgWaitForMultipleObjectsEx(1, handles, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_OBJECT_0) break;
    if (woke != WAIT_OBJECT_0 + 1) {
      ::WaitForSingleObject(thread.get(), INFINITE);
      break;
    }
    int code = 0;
    if (!winlib::ui::Application.ProcessMessages(code)) {
      quit = true;
      exitCode = code;
    }
  }
  if (quit) ::PostQuitMessage(exitCode);
  return call.succeeded;
}
