/*
 * Wraps a child window of a system class. The window keeps its own procedure, so the object is
 * attached as a window property, and the form is told when the control comes and goes. Colours and
 * font live here, while text, state and position are read from the window.
 */
#include "winlib/ui/Control.h"

#include "winlib/Error.h"
#include "winlib/ui/Form.h"

namespace winlib::ui {
namespace {

constexpr const char* kControlProp = "winlib.ui.TControl";

}  // namespace

TControl::TControl(TForm& parent, const char* className, DWORD style, DWORD exStyle,
                   const TBounds& b, const std::string& text)
    : parent_(parent), id_(parent.NewControlId()) {
  hwnd_ = ::CreateWindowExA(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, b.Left,
                            b.Top, b.Width, b.Height, parent.Handle(),
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)),
                            ::GetModuleHandleA(nullptr), nullptr);
  if (hwnd_ == nullptr) throw Error(CallFailed("CreateWindowExA", className, ::GetLastError()));
  ::SetPropA(hwnd_, kControlProp, this);
  ::SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), FALSE);
  // Comes last, so that a failed creation leaves no pointer to a dead control with the form.
  parent_.AddControl(this);
}

TControl::~TControl() {
  parent_.RemoveControl(this);
  // The window may already be gone, since destroying a parent window destroys its children.
  if (::IsWindow(hwnd_)) {
    ::RemovePropA(hwnd_, kControlProp);
    ::DestroyWindow(hwnd_);
  }
}

TControl* TControl::FromHandle(HWND hwnd) {
  return hwnd != nullptr ? static_cast<TControl*>(::GetPropA(hwnd, kControlProp)) : nullptr;
}

// In the form's client coordinates. With the client area at (100, 200) on screen, a window from
// (110, 220) to (185, 245) gives {10, 20, 75, 25}.
TBounds TControl::Bounds() const {
  RECT r;
  ::GetWindowRect(hwnd_, &r);
  ::MapWindowPoints(nullptr, parent_.Handle(), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

const TFont& TControl::Font() const { return ownFont_ ? font_ : parent_.Font(); }

void TControl::SetFont(const TFont& font) {
  font_ = font;
  ownFont_ = true;
  ::SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), TRUE);
  FontChanged();
}

void TControl::SetColor(TColor color) {
  color_ = color;
  // Without a brush, CtlColor leaves the background to the system.
  brush_.reset(color == clDefault ? nullptr : ::CreateSolidBrush(ColorToRGB(color)));
  ::InvalidateRect(hwnd_, nullptr, TRUE);
}

void TControl::Notify(WORD) {}

HBRUSH TControl::CtlColor(HDC dc) {
  if (!brush_ && Font().Color == clWindowText) return nullptr;
  ::SetTextColor(dc, ColorToRGB(Font().Color));
  if (!brush_) {
    // Own text colour on the system's background: keep the background the parent paints.
    ::SetBkMode(dc, TRANSPARENT);
    // A system colour brush belongs to the system and must not be deleted, so it is not put in
    // brush_.
    return ::GetSysColorBrush(COLOR_BTNFACE);
  }
  ::SetBkColor(dc, ColorToRGB(color_));
  return static_cast<HBRUSH>(brush_.get());
}

std::string TControl::WindowText() const {
  // The extra character is room for the terminator: for "OK" the buffer holds 3, the call returns
  // 2, and the text is cut to 2.
  std::string text(static_cast<size_t>(::GetWindowTextLengthA(hwnd_)) + 1, '\0');
  text.resize(static_cast<size_t>(::GetWindowTextA(hwnd_, text.data(), static_cast<int>(text.size()))));
  return text;
}

void TControl::SetWindowText(const std::string& text) { ::SetWindowTextA(hwnd_, text.c_str()); }

}  // namespace winlib::ui
