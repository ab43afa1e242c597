/*
 * Pumps the thread's messages and keeps the list of owned forms. Run, HandleMessage and
 * ProcessMessages differ in how they wait and what they do with WM_QUIT, but all pass messages
 * through Dispatch, which offers them to the form's dialog handling first.
 */
#include "winlib/ui/Application.h"

#include <commctrl.h>

#include <algorithm>

#include "winlib/ui/BaseWindow.h"
#include "winlib/ui/Form.h"

namespace winlib::ui {

TApplication Application;

void TApplication::Initialize() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);
}

void TApplication::Run() {
  if (mainForm_ == nullptr) return;
  MSG message;
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) Dispatch(message);
}

void TApplication::Terminate() { ::PostQuitMessage(0); }

bool TApplication::HandleMessage() {
  MSG message;
  // Getting WM_QUIT removes it from the queue, so it is posted again for the outer loop to end as
  // well.
  if (::GetMessageA(&message, nullptr, 0, 0) <= 0) {
    ::PostQuitMessage(static_cast<int>(message.wParam));
    return false;
  }
  Dispatch(message);
  return true;
}

bool TApplication::ProcessMessages(int& exitCode) {
  MSG message;
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      exitCode = static_cast<int>(message.wParam);
      return false;
    }
    Dispatch(message);
  }
  return true;
}

void TApplication::Dispatch(MSG& message) {
  HWND root = message.hwnd ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  // A message without a window has a null root, for which FromHandle gives nullptr, so it is
  // dispatched the ordinary way.
  if (dynamic_cast<TForm*>(BaseWindow::FromHandle(root)) != nullptr &&
      ::IsDialogMessageA(root, &message)) {
    return;
  }
  ::TranslateMessage(&message);
  ::DispatchMessageA(&message);
}

void TApplication::ShowException(const std::exception& error) {
  HWND owner = ::GetActiveWindow();
  UINT flags = MB_OK | MB_ICONERROR | (owner ? 0u : static_cast<UINT>(MB_TASKMODAL));
  ::MessageBoxA(owner, error.what(), title_.c_str(), flags);
}

void TApplication::Own(TForm* form) { forms_.push_back(form); }

void TApplication::Forget(TForm* form) {
  std::erase(forms_, form);
  if (mainForm_ == form) mainForm_ = nullptr;
}

// Nothing here shortens the list: the loop ends because a form being destroyed calls Forget.
void TApplication::DestroyForms() {
  while (!forms_.empty()) delete forms_.back();
}

}  // namespace winlib::ui
