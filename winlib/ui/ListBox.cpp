#include "winlib/ui/ListBox.h"

#include "winlib/ui/Form.h"

namespace winlib::ui {

TListBox::TListBox(TForm& parent, const TBounds& bounds)
    : TControl(parent, "LISTBOX", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
               WS_EX_CLIENTEDGE, bounds) {}

void TListBox::Clear() { ::SendMessageA(Handle(), LB_RESETCONTENT, 0, 0); }

void TListBox::Add(const std::string& item) {
  ::SendMessageA(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}

int TListBox::Count() const { return static_cast<int>(::SendMessageA(Handle(), LB_GETCOUNT, 0, 0)); }

std::string TListBox::Item(int index) const {
  LRESULT length = ::SendMessageA(Handle(), LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  length = ::SendMessageA(Handle(), LB_GETTEXT, static_cast<WPARAM>(index),
                          reinterpret_cast<LPARAM>(text.data()));
  text.resize(length == LB_ERR ? 0 : static_cast<size_t>(length));
  return text;
}

int TListBox::ItemIndex() const {
  return static_cast<int>(::SendMessageA(Handle(), LB_GETCURSEL, 0, 0));
}

void TListBox::Notify(WORD code) {
  if (code == LBN_SELCHANGE && OnClick) OnClick(this);
  if (code == LBN_DBLCLK && OnDblClick) OnDblClick(this);
  if (code == LBN_SETFOCUS) Parent().ControlFocused(this);
}

}  // namespace winlib::ui
