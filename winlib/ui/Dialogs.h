#pragma once
// Modal message boxes of the installer, owned by the active window of the program and
// captioned with the application title ("Setup").

#include <string>

namespace winlib::ui {

// A plain box: the application title as caption, the text, one OK button, no icon.
void ShowMessage(const std::string& text);

}  // namespace winlib::ui
