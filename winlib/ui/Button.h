#pragma once
// TButton: a push button. TBitBtn: a push button of a stock kind with its glyph beside the
// caption; the OK kind is the form's default button (Enter), the Cancel kind its cancel
// button (Esc).

#include <string>

#include "winlib/ui/Control.h"

namespace winlib::ui {

class TButton : public TControl {
 public:
  TButton(TForm& parent, const TBounds& bounds, const std::string& caption);

  std::string Caption() const { return WindowText(); }
  void SetCaption(const std::string& caption) { SetWindowText(caption); }

  TNotifyEvent OnClick;
  // Runs OnClick as a click of the user does.
  void Click();
  // The thick frame that tells which button Enter presses.
  void SetDefaultFrame(bool on);

  void Notify(WORD code) override;
};

enum class TBitBtnKind { bkOK, bkCancel };

class TBitBtn : public TButton {
 public:
  TBitBtn(TForm& parent, const TBounds& bounds, TBitBtnKind kind);
};

}  // namespace winlib::ui
