#include "winlib/ui/Button.h"

#include "winlib/ui/Form.h"
#include "winlib/ui/Glyphs.h"

namespace winlib::ui {

TButton::TButton(TForm& parent, const TBounds& bounds, const std::string& caption)
    // BS_NOTIFY: the button reports when it takes the focus, so the form can move the
    // default frame to it.
    : TControl(parent, "BUTTON", WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY, 0, bounds, caption) {}

void TButton::Click() {
  if (OnClick) OnClick(this);
}

void TButton::SetDefaultFrame(bool on) {
  LONG style = ::GetWindowLongA(Handle(), GWL_STYLE);
  LONG type = on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  if ((style & BS_TYPEMASK) == type) return;
  ::SendMessageA(Handle(), BM_SETSTYLE, static_cast<WPARAM>((style & ~BS_TYPEMASK) | type), TRUE);
}

void TButton::Notify(WORD code) {
  // A click can be on its way when the button is disabled (queued before, or BM_CLICK sent
  // by another program); a disabled button does nothing.
  if (code == BN_CLICKED && Enabled()) Click();
  if (code == BN_SETFOCUS) Parent().ControlFocused(this);
}

TBitBtn::TBitBtn(TForm& parent, const TBounds& bounds, TBitBtnKind kind)
    : TButton(parent, bounds, kind == TBitBtnKind::bkOK ? "OK" : "Cancel") {
  HICON glyph = kind == TBitBtnKind::bkOK ? CheckGlyph() : CrossGlyph();
  ::SendMessageA(Handle(), BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(glyph));
  if (kind == TBitBtnKind::bkOK) {
    parent.SetDefaultButton(this);
  } else {
    parent.SetCancelButton(this);
  }
}

}  // namespace winlib::ui
