/*
 * Resolves toolkit colours to Windows COLORREF values.
 */
#include "winlib/ui/Types.h"

namespace winlib::ui {

COLORREF ColorToRGB(TColor color) {
  if (color == clDefault) return RGB(0, 0, 0);
  // clBtnFace, 0x8000000F, masks to index 15.
  if (color & kSystemColor) return ::GetSysColor(static_cast<int>(color & 0xFF));
  return static_cast<COLORREF>(color);
}

}  // namespace winlib::ui
