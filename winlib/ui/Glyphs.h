#pragma once
// The glyphs of the stock buttons, drawn here with GDI: a green check mark for OK and a red
// cross for Cancel, 16 x 16 pixels with a transparent background. Made once, kept until the
// program ends.

#include <windows.h>

namespace winlib::ui {

HICON CheckGlyph();
HICON CrossGlyph();

}  // namespace winlib::ui
