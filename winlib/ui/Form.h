#pragma once
// TForm: a top-level window laid out in client pixels, with caption, window state, show,
// close, immediate repaint and modal showing. It keeps its controls, reflects their
// notifications and colour requests back to them, and plays the part of the dialog manager
// for them: Tab order, the default button (Enter) and the cancel button (Esc).

#include <windows.h>

#include <string>
#include <vector>

#include "winlib/ui/BaseWindow.h"
#include "winlib/ui/Font.h"
#include "winlib/ui/Types.h"

namespace winlib::ui {

class TApplication;
class TButton;
class TControl;
class TGraphicControl;

enum class TFormBorderStyle { bsNone, bsSingle };
enum class TPosition { poDesigned, poScreenCenter };

// The window definition: what a form is at design time.
struct TFormDefinition {
  const char* ClassName = "TForm";
  std::string Caption;
  TFormBorderStyle BorderStyle = TFormBorderStyle::bsSingle;
  bool StayOnTop = false;
  TPosition Position = TPosition::poDesigned;
  TWindowState WindowState = TWindowState::wsNormal;
  int Left = 0, Top = 0, ClientWidth = 0, ClientHeight = 0;
  TFont Font;
  bool ShowInTaskbar = true;
  HWND Owner = nullptr;  // the window this one stays in front of (modal dialogs)
};

enum TModalResult { mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL };

class TForm : public BaseWindow {
 public:
  // Owner (the application or nullptr) destroys the form at the end of the program.
  TForm(TApplication* owner, const TFormDefinition& definition);
  ~TForm() override;

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  TWindowState WindowState() const;
  void SetWindowState(TWindowState state);
  const TFont& Font() const { return font_; }
  bool Visible() const;

  // Makes the form visible in its window state and brings it to the front.
  void Show();
  void Hide();
  // Unless OnCloseQuery says no: the main form ends the application; a modal form ends its
  // ShowModal with mrCancel; any other form is hidden.
  void Close();
  TCloseQueryEvent OnCloseQuery;
  // Paints what is invalid now, without waiting for the message loop.
  void Update();
  // Shows the form with its owner disabled and runs messages until ModalResult is set.
  int ShowModal();
  void SetModalResult(int result) { modalResult_ = result; }

  void SetDefaultButton(TButton* button);
  void SetCancelButton(TButton* button);
  // Orders the controls for Tab as listed; the first gets the focus when the form is shown.
  void SetTabOrder(const std::vector<TControl*>& controls);

  // Controls announce themselves to their form, with an id unique within it (kept clear of
  // IDOK and IDCANCEL, which the dialog manager sends for Enter and Esc).
  int NewControlId() { return nextId_++; }
  void AddControl(TControl* control);
  void AddGraphic(TGraphicControl* graphic);
  void RemoveControl(TControl* control);
  void RemoveGraphic(TGraphicControl* graphic);
  // A control that took the focus; moves the default-button frame as a dialog does.
  void ControlFocused(TControl* control);

 protected:
  // Runs a creation handler. An error it raises is shown in the standard error box and the
  // form is still created: whatever the handler had not yet set keeps its design value.
  template <typename Handler>
  void DoCreate(Handler handler) {
    try {
      handler();
    } catch (const std::exception& error) {
      ShowCreationError(error);
    }
  }

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowCreationError(const std::exception& error);
  void PlaceOnScreen();
  LRESULT OnCommand(WORD id, WORD code, HWND control);
  LRESULT OnCtlColor(UINT message, WPARAM wParam, LPARAM lParam);
  void OnPaint();
  bool OnEraseBackground(HDC dc);
  void OnActivate(WORD state);
  void OnNextDlgCtl(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetDefId();
  bool OnSetCursor();
  TButton* FocusedButton() const;
  // The next (or previous) visible, enabled tab stop after From, wrapping round; the first
  // one when From is not a control of this form.
  HWND NextTabStop(HWND from, bool previous) const;
  void FocusControl(HWND control);

  TApplication* owner_;
  TFont font_;
  TPosition position_;
  TWindowState designState_;
  bool shownOnce_ = false;
  bool modal_ = false;
  int modalResult_ = mrNone;
  HWND savedFocus_ = nullptr;
  TButton* defaultButton_ = nullptr;
  TButton* cancelButton_ = nullptr;
  std::vector<TControl*> controls_;
  std::vector<TGraphicControl*> graphics_;
  int nextId_ = 100;
};

}  // namespace winlib::ui
