#include "winlib/ui/ProgressBar.h"

#include <commctrl.h>

namespace winlib::ui {

TProgressBar::TProgressBar(TForm& parent, const TBounds& bounds)
    : TControl(parent, PROGRESS_CLASSA, 0, 0, bounds) {}

int TProgressBar::Max() const {
  return static_cast<int>(::SendMessageA(Handle(), PBM_GETRANGE, FALSE, 0));
}

void TProgressBar::SetMax(int max) {
  // PBM_SETRANGE holds only 16 bits; an archive may have more entries than that.
  ::SendMessageA(Handle(), PBM_SETRANGE32, 0, max > 0 ? max : 1);
  if (max <= 0) SetPosition(0);
}

void TProgressBar::SetPosition(int position) {
  ::SendMessageA(Handle(), PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

}  // namespace winlib::ui
