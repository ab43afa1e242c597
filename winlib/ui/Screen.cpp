#include "winlib/ui/Screen.h"

namespace winlib::ui {

TScreen Screen;

HCURSOR TScreen::CursorHandle() const {
  LPCSTR id = IDC_ARROW;
  switch (cursor_) {
    case crHourGlass: id = IDC_WAIT; break;
    case crCross: id = IDC_CROSS; break;
    case crIBeam: id = IDC_IBEAM; break;
    case crNo: id = IDC_NO; break;
    case crAppStart: id = IDC_APPSTARTING; break;
    default: break;
  }
  return ::LoadCursorA(nullptr, id);
}

void TScreen::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  if (cursor != crDefault) {
    ::SetCursor(CursorHandle());
    return;
  }
  // Ask the window under the mouse to choose its own cursor again.
  POINT at;
  ::GetCursorPos(&at);
  HWND under = ::WindowFromPoint(at);
  if (under != nullptr) {
    ::SendMessageA(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under),
                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  }
}

}  // namespace winlib::ui
