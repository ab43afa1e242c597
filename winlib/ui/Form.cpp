#include "winlib/ui/Form.h"

#include <algorithm>

#include "winlib/ui/Application.h"
#include "winlib/ui/Button.h"
#include "winlib/ui/Control.h"
#include "winlib/ui/GraphicControl.h"
#include "winlib/ui/Screen.h"

namespace winlib::ui {

TForm::TForm(TApplication* owner, const TFormDefinition& d)
    : owner_(owner), font_(d.Font), position_(d.Position), designState_(d.WindowState) {
  DWORD style = WS_CLIPCHILDREN;
  DWORD exStyle = WS_EX_CONTROLPARENT;
  if (d.BorderStyle == TFormBorderStyle::bsNone) {
    style |= WS_POPUP;
  } else {
    style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  }
  if (d.StayOnTop) exStyle |= WS_EX_TOPMOST;
  if (!d.ShowInTaskbar) exStyle |= WS_EX_TOOLWINDOW;
  RECT frame{0, 0, d.ClientWidth, d.ClientHeight};
  ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  CreateHandle({.className = d.ClassName,
                .caption = d.Caption,
                .style = style,
                .exStyle = exStyle,
                .x = d.Left,
                .y = d.Top,
                .width = frame.right - frame.left,
                .height = frame.bottom - frame.top,
                .owner = d.Owner,
                .classStyle = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW});
  if (owner_ != nullptr) owner_->Own(this);
}

TForm::~TForm() {
  if (owner_ != nullptr) owner_->Forget(this);
  DestroyHandle();
}

std::string TForm::Caption() const {
  std::string text(static_cast<size_t>(::GetWindowTextLengthA(Handle())) + 1, '\0');
  text.resize(static_cast<size_t>(::GetWindowTextA(Handle(), text.data(), static_cast<int>(text.size()))));
  return text;
}

void TForm::SetCaption(const std::string& caption) { ::SetWindowTextA(Handle(), caption.c_str()); }

TWindowState TForm::WindowState() const {
  if (!Visible()) return designState_;
  if (::IsIconic(Handle())) return TWindowState::wsMinimized;
  if (::IsZoomed(Handle())) return TWindowState::wsMaximized;
  return TWindowState::wsNormal;
}

void TForm::SetWindowState(TWindowState state) {
  designState_ = state;
  if (!Visible() || WindowState() == state) return;
  switch (state) {
    case TWindowState::wsNormal: ::ShowWindow(Handle(), SW_RESTORE); break;
    case TWindowState::wsMinimized: ::ShowWindow(Handle(), SW_MINIMIZE); break;
    case TWindowState::wsMaximized: ::ShowWindow(Handle(), SW_MAXIMIZE); break;
  }
}

bool TForm::Visible() const { return ::IsWindowVisible(Handle()) != FALSE; }

void TForm::Show() {
  if (!shownOnce_) PlaceOnScreen();
  shownOnce_ = true;
  int command = SW_SHOWNORMAL;
  if (designState_ == TWindowState::wsMaximized) command = SW_SHOWMAXIMIZED;
  if (designState_ == TWindowState::wsMinimized) command = SW_SHOWMINIMIZED;
  ::ShowWindow(Handle(), command);
  ::SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::SetForegroundWindow(Handle());
}

void TForm::Hide() { ::ShowWindow(Handle(), SW_HIDE); }

void TForm::Close() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  if (!canClose) return;
  if (modal_) {
    modalResult_ = mrCancel;
  } else if (owner_ != nullptr && owner_->MainForm() == this) {
    owner_->Terminate();
  } else {
    Hide();
  }
}

void TForm::Update() { ::UpdateWindow(Handle()); }

int TForm::ShowModal() {
  HWND owner = ::GetWindow(Handle(), GW_OWNER);
  bool disabledOwner = owner != nullptr && ::IsWindowEnabled(owner);
  if (disabledOwner) ::EnableWindow(owner, FALSE);
  modal_ = true;
  modalResult_ = mrNone;
  Show();
  while (modalResult_ == mrNone) {
    if (!Application.HandleMessage()) modalResult_ = mrCancel;
  }
  // The owner is enabled again before this window goes, so that the system activates it.
  if (disabledOwner) ::EnableWindow(owner, TRUE);
  Hide();
  modal_ = false;
  return modalResult_;
}

void TForm::SetDefaultButton(TButton* button) {
  defaultButton_ = button;
  ControlFocused(TControl::FromHandle(::GetFocus()));
}

void TForm::SetCancelButton(TButton* button) { cancelButton_ = button; }

void TForm::SetTabOrder(const std::vector<TControl*>& controls) {
  HWND after = HWND_TOP;
  for (TControl* control : controls) {
    ::SetWindowPos(control->Handle(), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = control->Handle();
  }
}

void TForm::AddControl(TControl* control) { controls_.push_back(control); }
void TForm::AddGraphic(TGraphicControl* graphic) { graphics_.push_back(graphic); }
void TForm::RemoveControl(TControl* control) {
  std::erase(controls_, control);
  if (defaultButton_ == control) defaultButton_ = nullptr;
  if (cancelButton_ == control) cancelButton_ = nullptr;
}
void TForm::RemoveGraphic(TGraphicControl* graphic) { std::erase(graphics_, graphic); }

void TForm::ControlFocused(TControl* control) {
  if (control != nullptr && &control->Parent() != this) control = nullptr;
  // Remembered as it happens: disabling this form for a modal dialog takes the focus away
  // before the form learns that it is no longer active.
  if (control != nullptr) savedFocus_ = control->Handle();
  auto* focused = dynamic_cast<TButton*>(control);
  for (TControl* each : controls_) {
    if (auto* button = dynamic_cast<TButton*>(each)) {
      button->SetDefaultFrame(focused != nullptr ? button == focused : button == defaultButton_);
    }
  }
}

void TForm::ShowCreationError(const std::exception& error) { Application.ShowException(error); }

void TForm::PlaceOnScreen() {
  if (position_ != TPosition::poScreenCenter) return;
  RECT r;
  ::GetWindowRect(Handle(), &r);
  int x = (::GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
  int y = (::GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
  ::SetWindowPos(Handle(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
      return OnCtlColor(message, wParam, lParam);
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      if (OnEraseBackground(reinterpret_cast<HDC>(wParam))) return 1;
      break;
    case WM_CLOSE:
      Close();
      return 0;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam));
      return 0;
    case WM_SETFOCUS:
      OnActivate(WA_ACTIVE);
      return 0;
    case WM_NEXTDLGCTL:
      OnNextDlgCtl(wParam, lParam);
      return 0;
    case DM_GETDEFID:
      return OnGetDefId();
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_.Handle());
    case WM_SETCURSOR:
      if (OnSetCursor()) return TRUE;
      break;
  }
  return BaseWindow::HandleMessage(message, wParam, lParam);
}

LRESULT TForm::OnCommand(WORD id, WORD code, HWND hwnd) {
  if (TControl* control = TControl::FromHandle(hwnd); control != nullptr && &control->Parent() == this) {
    control->Notify(code);
    return 0;
  }
  // What the dialog manager sends for Esc, and for Enter when no button is the default.
  if (hwnd == nullptr && code == BN_CLICKED) {
    TButton* button = id == IDCANCEL ? cancelButton_ : id == IDOK ? defaultButton_ : nullptr;
    if (button != nullptr && ::IsWindowEnabled(button->Handle())) button->Click();
  }
  return 0;
}

LRESULT TForm::OnCtlColor(UINT message, WPARAM wParam, LPARAM lParam) {
  if (TControl* control = TControl::FromHandle(reinterpret_cast<HWND>(lParam))) {
    if (HBRUSH brush = control->CtlColor(reinterpret_cast<HDC>(wParam))) {
      return reinterpret_cast<LRESULT>(brush);
    }
  }
  return BaseWindow::HandleMessage(message, wParam, lParam);
}

void TForm::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(Handle(), &ps);
  for (TGraphicControl* graphic : graphics_) graphic->Paint(dc);
  ::EndPaint(Handle(), &ps);
}

bool TForm::OnEraseBackground(HDC) {
  // A picture over the whole client area paints every pixel itself; erasing first only flickers.
  return std::any_of(graphics_.begin(), graphics_.end(),
                     [](TGraphicControl* g) { return g->CoversClient(); });
}

void TForm::OnActivate(WORD state) {
  if (state == WA_INACTIVE) {
    HWND focus = ::GetFocus();
    if (focus != nullptr && ::IsChild(Handle(), focus)) savedFocus_ = focus;
    return;
  }
  HWND target = savedFocus_ != nullptr && ::IsWindow(savedFocus_) ? savedFocus_
                                                                   : NextTabStop(nullptr, false);
  if (target != nullptr) FocusControl(target);
}

void TForm::OnNextDlgCtl(WPARAM wParam, LPARAM lParam) {
  HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                               : NextTabStop(::GetFocus(), wParam != 0);
  if (target != nullptr) FocusControl(target);
}

LRESULT TForm::OnGetDefId() {
  TButton* button = FocusedButton();
  if (button == nullptr) button = defaultButton_;
  return button != nullptr ? MAKELRESULT(button->Id(), DC_HASDEFID) : 0;
}

bool TForm::OnSetCursor() {
  if (Screen.Cursor() == crDefault) return false;
  ::SetCursor(Screen.CursorHandle());
  return true;
}

TButton* TForm::FocusedButton() const {
  TControl* control = TControl::FromHandle(::GetFocus());
  return control != nullptr && &control->Parent() == this ? dynamic_cast<TButton*>(control) : nullptr;
}

HWND TForm::NextTabStop(HWND from, bool previous) const {
  std::vector<HWND> stops;
  for (HWND child = ::GetWindow(Handle(), GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    LONG style = ::GetWindowLongA(child, GWL_STYLE);
    if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) stops.push_back(child);
  }
  if (stops.empty()) return nullptr;
  auto at = std::find(stops.begin(), stops.end(), from);
  if (at == stops.end()) return previous ? stops.back() : stops.front();
  size_t index = static_cast<size_t>(at - stops.begin());
  size_t count = stops.size();
  return stops[previous ? (index + count - 1) % count : (index + 1) % count];
}

void TForm::FocusControl(HWND control) {
  ::SetFocus(control);
  if (::SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
    ::SendMessageA(control, EM_SETSEL, 0, -1);
  }
}

}  // namespace winlib::ui
