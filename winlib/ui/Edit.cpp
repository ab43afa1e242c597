/*
 * Builds on the system's EDIT class and tells the form when the box takes the focus.
 */
#include "winlib/ui/Edit.h"

#include "winlib/ui/Form.h"

namespace winlib::ui {

TEdit::TEdit(TForm& parent, const TBounds& bounds, const std::string& text)
    : TControl(parent, "EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, bounds, text) {}

void TEdit::Notify(WORD code) {
  if (code == EN_SETFOCUS) Parent().ControlFocused(this);
}

}  // namespace winlib::ui
