#pragma once
// TListBox: a list of text items to choose from, reporting a changed choice (OnClick) and a
// double click (OnDblClick).

#include <string>

#include "winlib/ui/Control.h"

namespace winlib::ui {

class TListBox : public TControl {
 public:
  TListBox(TForm& parent, const TBounds& bounds);

  void Clear();
  void Add(const std::string& item);
  int Count() const;
  std::string Item(int index) const;
  int ItemIndex() const;  // -1 when nothing is chosen

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  void Notify(WORD code) override;
};

}  // namespace winlib::ui
