/*
 * Ties a window to its C++ object through the window's user data. CreateHandle passes the object
 * to the system, WindowProc stores it at WM_NCCREATE and clears it at WM_NCDESTROY, and between
 * the two messages go to the virtual HandleMessage. So hwnd_ is non-null just while the window
 * exists.
 */
#include "winlib/ui/BaseWindow.h"

#include <exception>

#include "winlib/Error.h"
#include "winlib/ui/Application.h"

namespace winlib::ui {
namespace {

void RegisterOnce(const char* className, UINT classStyle, WNDPROC proc) {
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  // Registering a name twice would fail. The first registration stands, so a later classStyle for
  // the same name has no effect.
  if (::GetClassInfoExA(instance, className, &existing)) return;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = classStyle;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hIcon = ::LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = className;
  if (!::RegisterClassExA(&wc)) {
    throw Error(CallFailed("RegisterClassExA", className, ::GetLastError()));
  }
}

}  // namespace

// The derived parts are already gone here, so the window's last messages would reach only the base
// HandleMessage. A class that handles them must call DestroyHandle in its own destructor.
BaseWindow::~BaseWindow() { DestroyHandle(); }

BaseWindow* BaseWindow::FromHandle(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  // Other windows may keep anything in their user data, so it is read as an object only when the
  // window procedure is ours.
  if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hwnd, GWLP_WNDPROC)) != &WindowProc) {
    return nullptr;
  }
  return reinterpret_cast<BaseWindow*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

void BaseWindow::CreateHandle(const CreateParams& p) {
  RegisterOnce(p.className, p.classStyle, &WindowProc);
  ::SetLastError(0);
  HWND hwnd = ::CreateWindowExA(p.exStyle, p.className, p.caption.c_str(), p.style, p.x, p.y,
                                p.width, p.height, p.owner, nullptr, ::GetModuleHandleA(nullptr),
                                this);
  if (hwnd == nullptr) throw Error(CallFailed("CreateWindowExA", p.className, ::GetLastError()));
}

void BaseWindow::DestroyHandle() {
  // WM_NCDESTROY sets hwnd_ to null during this call, so calling it again does nothing.
  if (hwnd_ != nullptr) ::DestroyWindow(hwnd_);
}

LRESULT BaseWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcA(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK BaseWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<BaseWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    self->hwnd_ = hwnd;
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<BaseWindow*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE, when no object is
  // stored yet.
  if (self == nullptr) return ::DefWindowProcA(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    return ::DefWindowProcA(hwnd, message, wParam, lParam);
  }
  try {
    return self->HandleMessage(message, wParam, lParam);
  } catch (const std::exception& error) {
    Application.ShowException(error);
  } catch (...) {
    Application.ShowException(Error("Unknown error"));
  }
  return 0;
}

}  // namespace winlib::ui
