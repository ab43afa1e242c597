#include "winlib/ui/Label.h"

namespace winlib::ui {

TLabel::TLabel(TForm& parent, const TBounds& bounds, TLayout layout, const std::string& caption)
    // SS_NOPREFIX: an "&" in an application's name is shown, not taken as an accelerator.
    : TControl(parent, "STATIC",
               SS_NOPREFIX | (layout == TLayout::WordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP), 0,
               bounds, caption),
      layout_(layout) {
  AdjustSize();
}

void TLabel::SetCaption(const std::string& caption) {
  SetWindowText(caption);
  AdjustSize();
}

void TLabel::FontChanged() { AdjustSize(); }

void TLabel::AdjustSize() {
  if (layout_ != TLayout::AutoSize) return;
  HDC dc = ::GetDC(Handle());
  HGDIOBJ old = ::SelectObject(dc, Font().Handle());
  std::string text = Caption();
  RECT r{0, 0, 0, 0};
  ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_LEFT);
  ::SelectObject(dc, old);
  ::ReleaseDC(Handle(), dc);
  TBounds b = Bounds();
  ::SetWindowPos(Handle(), nullptr, b.Left, b.Top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

}  // namespace winlib::ui
