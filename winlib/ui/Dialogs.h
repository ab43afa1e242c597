#pragma once
// Modal message boxes of the installer, owned by the program's active window.

#include <string>

namespace winlib::ui {

// A plain box: the application title as caption, the text, one OK button, no icon.
void ShowMessage(const std::string& text);

// The confirmation box: caption "Confirm", a question-mark icon, OK and Cancel, no help
// button. True for OK; false for Cancel or when the box is closed.
bool ConfirmOkCancel(const std::string& text);

// A question with Yes and No, captioned "Confirm", with a question-mark icon. True for Yes.
bool ConfirmYesNo(const std::string& text);

}  // namespace winlib::ui
