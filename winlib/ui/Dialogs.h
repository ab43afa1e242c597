#pragma once
// Modal message boxes of the installer, owned by the program's active window.

#include <functional>
#include <string>

namespace winlib::ui {

// A plain box: the application title as caption, the text, one OK button, no icon.
void ShowMessage(const std::string& text);

// The confirmation box: caption "Confirm", a question-mark icon, OK and Cancel, no help
// button. True for OK; false for Cancel or when the box is closed.
bool ConfirmOkCancel(const std::string& text);

// A question with Yes and No, captioned "Confirm", with a question-mark icon. True for Yes.
bool ConfirmYesNo(const std::string& text);

// While an object of this lives, none of the boxes above is shown: the text of each goes to
// Sink instead, with Question true for a confirmation, which is answered as OK or Yes. An
// unattended installation has no one at the screen, and a box there would hold it for good.
// One at a time, on the thread that shows the boxes.
class TBoxRedirect {
 public:
  using Sink = std::function<void(const std::string& text, bool question)>;
  explicit TBoxRedirect(Sink sink);
  ~TBoxRedirect();
  TBoxRedirect(const TBoxRedirect&) = delete;
  TBoxRedirect& operator=(const TBoxRedirect&) = delete;

 private:
  Sink sink_;
};

}  // namespace winlib::ui
