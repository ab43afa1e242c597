#pragma once
// TControl: a child window of a form, made from one of the system's control classes (static,
// edit, button, list box), so that screen readers and test drivers see a real control with
// its real text. The form reflects notifications and colour requests back to it.

#include <windows.h>

#include <string>

#include "winlib/Owner.h"
#include "winlib/ui/Font.h"
#include "winlib/ui/Types.h"

namespace winlib::ui {

class TForm;

class TControl : public TObject {
 public:
  ~TControl() override;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  HWND Handle() const { return hwnd_; }
  TForm& Parent() const { return parent_; }
  int Id() const { return id_; }
  // The control of this toolkit behind a window; nullptr for any other window.
  static TControl* FromHandle(HWND hwnd);

  TBounds Bounds() const;
  void SetFocus() { ::SetFocus(hwnd_); }
  // A disabled control takes neither clicks nor keys; the system greys it.
  bool Enabled() const { return ::IsWindowEnabled(hwnd_) != FALSE; }
  void SetEnabled(bool enabled) { ::EnableWindow(hwnd_, enabled ? TRUE : FALSE); }
  bool Visible() const { return (::GetWindowLongA(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; }
  void SetVisible(bool visible) { ::ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE); }

  // A control uses its form's font until it is given one of its own.
  const TFont& Font() const;
  void SetFont(const TFont& font);
  // The background; clDefault paints as the system paints the control.
  void SetColor(TColor color);

  // A notification code of WM_COMMAND from this control.
  virtual void Notify(WORD code);
  // Colours for painting (WM_CTLCOLOR...); nullptr leaves them to the system.
  virtual HBRUSH CtlColor(HDC dc);

 protected:
  TControl(TForm& parent, const char* className, DWORD style, DWORD exStyle,
           const TBounds& bounds, const std::string& text = "");
  std::string WindowText() const;
  void SetWindowText(const std::string& text);
  virtual void FontChanged() {}

 private:
  TForm& parent_;
  HWND hwnd_ = nullptr;
  int id_ = 0;
  bool ownFont_ = false;
  TFont font_;
  TColor color_ = clDefault;
  GdiObject brush_;  // the background of SetColor; none for clDefault
};

}  // namespace winlib::ui
