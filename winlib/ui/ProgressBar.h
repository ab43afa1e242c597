#pragma once
// TProgressBar: the system's progress bar (msctls_progress32), a bar that fills from Min to
// Max as Position grows. It takes no focus and raises no events.

#include "winlib/ui/Control.h"

namespace winlib::ui {

class TProgressBar : public TControl {
 public:
  TProgressBar(TForm& parent, const TBounds& bounds);

  int Min() const;
  int Max() const;
  // Min 0 and Max as given; a Max of 0 or less shows an empty bar.
  void SetMax(int max);
  int Position() const;
  // Clamped by the control to Min..Max.
  void SetPosition(int position);
};

}  // namespace winlib::ui
