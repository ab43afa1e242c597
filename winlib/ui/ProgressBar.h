#pragma once
// TProgressBar: the system's progress bar (msctls_progress32), a bar that fills from 0 to
// Max as its position grows. It takes no focus and raises no events.

#include "winlib/ui/Control.h"

namespace winlib::ui {

class TProgressBar : public TControl {
 public:
  TProgressBar(TForm& parent, const TBounds& bounds);

  int Max() const;
  // The range 0 to Max; a Max of 0 or less shows an empty bar.
  void SetMax(int max);
  // Clamped by the control to 0..Max.
  void SetPosition(int position);
};

}  // namespace winlib::ui
