#include "windriver/WindowDriver.h"

#include "windriver/Failure.h"

namespace driver {
namespace {

// Real input: the window is made the foreground window, then the key goes in through
// SendInput, so it reaches whatever control has the focus there, exactly as a keystroke of
// the user would, including the program's own IsDialogMessage handling.
void SendRealKey(HWND window, WORD key) {
  HWND root = ::GetAncestor(window, GA_ROOT);
  bool foreground = WaitUntil([&] {
    if (::GetForegroundWindow() == root) return true;
    ::SetForegroundWindow(root);
    return false;
  });
  if (!foreground) {
    Failure() << "could not make the window the foreground window for a key";
    return;
  }
  // Being the foreground window is not yet having the keyboard: the window's thread takes the
  // focus when it handles its activation, and a key sent before that goes nowhere (seen on a
  // busy machine). So wait until the thread's focus lies in the window, however long the
  // machine takes.
  DWORD thread = ::GetWindowThreadProcessId(root, nullptr);
  bool focused = WaitUntil([&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!::GetGUIThreadInfo(thread, &info)) return false;
    return info.hwndActive == root && info.hwndFocus != nullptr &&
           (info.hwndFocus == root || ::IsChild(root, info.hwndFocus));
  });
  if (!focused) {
    Failure() << "the window never took the keyboard focus for a key";
    return;
  }
  INPUT inputs[2] = {};
  for (INPUT& input : inputs) {
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
  }
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  if (::SendInput(2, inputs, sizeof(INPUT)) != 2) Failure() << "SendInput failed for the key " << key;
}

void SendKey(HWND window, WORD key) {
  if (!window) {
    Failure() << "no window to send a key to";
    return;
  }
  SendRealKey(window, key);
}

}  // namespace

void Window::PressEnter() const { SendKey(hwnd_, VK_RETURN); }
void Window::PressEscape() const { SendKey(hwnd_, VK_ESCAPE); }
void Window::PressKey(WORD virtualKey) const { SendKey(hwnd_, virtualKey); }

}  // namespace driver
