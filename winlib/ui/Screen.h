#pragma once
// The screen object's cursor: one cursor for every window of the program while it is not
// crDefault, such as the hourglass during a long task. Setting it back to crDefault gives
// each window its own cursor again.

#include <windows.h>

namespace winlib::ui {

using TCursor = short;  // the toolkit's signed 16-bit cursor identifiers
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHourGlass = -11;

class TScreen {
 public:
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);
  // The system cursor for Cursor(); the arrow for identifiers it does not know.
  HCURSOR CursorHandle() const;

 private:
  TCursor cursor_ = crDefault;
};

extern TScreen Screen;

}  // namespace winlib::ui
