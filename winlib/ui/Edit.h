/*
 * Declares a control whose text is read from and written to its window, with no copy kept here.
 */
#pragma once
// TEdit: a one-line edit box.

#include <string>

#include "winlib/ui/Control.h"

namespace winlib::ui {

class TEdit : public TControl {
 public:
  TEdit(TForm& parent, const TBounds& bounds, const std::string& text = "");

  std::string Text() const { return WindowText(); }
  void SetText(const std::string& text) { SetWindowText(text); }

  void Notify(WORD code) override;
};

}  // namespace winlib::ui
