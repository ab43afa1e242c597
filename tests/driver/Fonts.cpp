#include "tests/driver/WindowDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace driver {
namespace {

Font FromLogFont(const LOGFONTA& logFont) {
  Font font;
  font.face = logFont.lfFaceName;
  font.height = std::abs(logFont.lfHeight);
  font.bold = logFont.lfWeight >= FW_BOLD;
  font.charset = logFont.lfCharSet;
  return font;
}

Font FontOf(HWND hwnd) {
  DWORD_PTR handle = 0;
  if (!::SendMessageTimeoutA(hwnd, WM_GETFONT, 0, 0, SMTO_ABORTIFHUNG, 5000, &handle)) {
    ADD_FAILURE() << "WM_GETFONT got no answer";
    return {};
  }
  if (!handle) return {};  // the system font
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hwnd, &pid);
  if (pid != ::GetCurrentProcessId()) {
    ADD_FAILURE() << "fonts of another process cannot be read yet";
    return {};
  }
  LOGFONTA logFont{};
  if (!::GetObjectA(reinterpret_cast<HFONT>(handle), sizeof logFont, &logFont)) {
    ADD_FAILURE() << "GetObjectA(font) failed";
    return {};
  }
  return FromLogFont(logFont);
}

}  // namespace

Font Window::WindowFont() const { return FontOf(hwnd_); }
Font Window::ControlFont(const Control& control) const { return FontOf(control.hwnd); }

}  // namespace driver
