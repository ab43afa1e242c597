#pragma once
// Runs a long call on a worker thread while the calling window thread keeps dispatching its
// messages, so that the windows repaint, take WM_NULL and other programs' sent messages, and
// never count as hung. Returns when the call has ended.

#include <functional>

// Runs Work on a new thread (on this one when no thread can be made) and dispatches this
// thread's messages until it ends. An exception that Work raises stays on the worker: it
// ends the call and the result is false. A WM_QUIT that arrives meanwhile is kept and posted
// again once Work has ended, so the message loop never ends under it.
bool RunWhileDispatching(const std::function<void()>& work);
