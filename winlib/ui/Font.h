#pragma once
// Fonts by face, character height in pixels and weight. A TFont is a plain value; the GDI
// font for it is made once per distinct value and kept until the program ends, so controls
// can share it without anyone tracking its lifetime.

#include <windows.h>

#include <string>

#include "winlib/ui/Types.h"

namespace winlib::ui {

struct TFont {
  std::string Name = "Arial";
  int Height = 11;  // character height in pixels, as LOGFONT's negative lfHeight means it
  bool Bold = false;
  TColor Color = clWindowText;

  // The GDI font: ANSI character set, never scaled for the display's font size.
  HFONT Handle() const;

  bool operator==(const TFont&) const = default;
};

}  // namespace winlib::ui
