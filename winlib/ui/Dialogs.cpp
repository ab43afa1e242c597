#include "winlib/ui/Dialogs.h"

#include <windows.h>

#include <utility>

#include "winlib/ui/Application.h"

namespace winlib::ui {
namespace {

const TBoxRedirect::Sink* redirected = nullptr;

int Box(const std::string& text, const std::string& caption, UINT flags) {
  if (redirected != nullptr) {
    bool question = (flags & MB_TYPEMASK) != MB_OK;
    (*redirected)(text, question);
    return (flags & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
  }
  // Without an active window of ours the box still keeps the program's windows disabled.
  HWND owner = ::GetActiveWindow();
  if (owner == nullptr) flags |= MB_TASKMODAL;
  return ::MessageBoxA(owner, text.c_str(), caption.c_str(), flags);
}

}  // namespace

void ShowMessage(const std::string& text) { Box(text, Application.Title(), MB_OK); }

bool ConfirmOkCancel(const std::string& text) {
  return Box(text, "Confirm", MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

bool ConfirmYesNo(const std::string& text) {
  return Box(text, "Confirm", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

TBoxRedirect::TBoxRedirect(Sink sink) : sink_(std::move(sink)) { redirected = &sink_; }

TBoxRedirect::~TBoxRedirect() { redirected = nullptr; }

}  // namespace winlib::ui
