#pragma once
// TLabel: a static control showing a caption. Either it sizes itself to its text on one line
// (AutoSize), or it keeps its size and wraps the text onto as many lines as fit.

#include <string>

#include "winlib/ui/Control.h"

namespace winlib::ui {

class TLabel : public TControl {
 public:
  enum class TLayout { AutoSize, WordWrap };
  TLabel(TForm& parent, const TBounds& bounds, TLayout layout, const std::string& caption);

  std::string Caption() const { return WindowText(); }
  void SetCaption(const std::string& caption);

 protected:
  void FontChanged() override;

 private:
  void AdjustSize();
  TLayout layout_;
};

}  // namespace winlib::ui
