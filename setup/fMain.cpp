#include "setup/fMain.h"

#include <windows.h>

#include "setup/SetupSettings.h"
#include "setup/fSplash.h"
#include "winlib/Path.h"
#include "winlib/ui/SelectDirectory.h"

using namespace winlib::ui;

TForm1* Form1 = nullptr;

namespace {

TFormDefinition MainDefinition() {
  TFormDefinition d;
  d.ClassName = "TForm1";
  d.Caption = "Setup";
  d.BorderStyle = TFormBorderStyle::bsSingle;
  d.StayOnTop = true;
  d.Position = TPosition::poScreenCenter;
  d.Left = 200;
  d.Top = 108;
  d.ClientWidth = 336;
  d.ClientHeight = 163;
  d.Font = TFont{"Arial", 11};
  return d;
}

}  // namespace

TForm1::TForm1(TApplication* Owner)
    : TForm(Owner, MainDefinition()),
      btnBrowse(*this, {280, 72, 41, 23}, "Browse"),
      Label1(*this, {24, 24, 297, 42}, TLabel::TLayout::WordWrap, ""),
      bitbtnOK(*this, {88, 120, 75, 25}, TBitBtnKind::bkOK),
      bitbtnCancel(*this, {168, 120, 75, 25}, TBitBtnKind::bkCancel),
      edtPath(*this, {24, 72, 257, 22}),
      // In the strip of the client area below the buttons (they end at 145 of 163).
      pbExtract(*this, {24, 152, 297, 8}),
      startFolder_(winlib::CurrentDirectory()) {
  pbExtract.SetVisible(false);
  edtPath.SetColor(clAqua);
  edtPath.SetFont(TFont{"Arial", 11, true});
  btnBrowse.SetFont(TFont{"Arial", 9});
  bitbtnOK.SetFont(TFont{"Arial", 11, true});
  bitbtnCancel.SetFont(TFont{"Arial", 11, true});
  SetTabOrder({&edtPath, &btnBrowse, &bitbtnOK, &bitbtnCancel});
  btnBrowse.OnClick = [this](TObject* s) { btnBrowseClick(s); };
  bitbtnOK.OnClick = [this](TObject* s) { bitbtnOKClick(s); };
  bitbtnCancel.OnClick = [this](TObject* s) { bitbtnCancelClick(s); };
  OnCloseQuery = [this](TObject* s, bool& canClose) { FormCloseQuery(s, canClose); };
  ZipMaster1.OnProgress = [this](uint32_t done, uint32_t total) {
    if (progress_ == nullptr) return;
    progress_->Report(done, total);
    ShowProgress();
  };
  DoCreate([this] { FormCreate(this); });
}

void TForm1::FormCreate(TObject*) {
  Form1->SetCaption(SetupSettings.AppName + " " + Form1->Caption());
  Label1.SetCaption("Enter the folder location  to install " + SetupSettings.AppName +
                    " or hit the Browse button to select a parent directory.");
  edtPath.SetText(edtPath.Text() + SetupSettings.DefaultInstallDir);
}

void TForm1::btnBrowseClick(TObject*) {
  SetupSettings.InstallDir = winlib::CurrentDirectory();
  if (SelectDirectory(SetupSettings.InstallDir, sdAllowCreate | sdPerformCreate | sdPrompt, 0)) {
    edtPath.SetText(SetupSettings.InstallDir);
  }
}

void TForm1::bitbtnCancelClick(TObject*) { CloseBothWindows(); }

void TForm1::CloseBothWindows() {
  Form1->SetWindowState(TWindowState::wsNormal);
  frmSplash->Close();
  Form1->Close();
}

void TForm1::FormCloseQuery(TObject*, bool& CanClose) {
  // The extraction runs on beside the window; the program must not end under it.
  if (extracting_) CanClose = false;
}

void TForm1::SetExtracting(bool on, TPassProgress* progress) {
  extracting_ = on;
  progress_ = on ? progress : nullptr;
  if (on) focusBeforeExtracting_ = ::GetFocus();
  // The bar shows only while the buttons are off: on after them, off before them.
  if (!on) pbExtract.SetVisible(false);
  btnBrowse.SetEnabled(!on);
  bitbtnOK.SetEnabled(!on);
  bitbtnCancel.SetEnabled(!on);
  ::EnableMenuItem(::GetSystemMenu(Handle(), FALSE), SC_CLOSE,
                   MF_BYCOMMAND | (on ? MF_GRAYED : MF_ENABLED));
  if (on) {
    ShowProgress();
    pbExtract.SetVisible(true);
    return;
  }
  // Disabling the focused button took the focus away; give it back where it was.
  if (::GetFocus() == nullptr && ::GetActiveWindow() == Handle() &&
      ::IsWindow(focusBeforeExtracting_) && ::IsWindowEnabled(focusBeforeExtracting_)) {
    ::SetFocus(focusBeforeExtracting_);
  }
}

void TForm1::ShowProgress() {
  if (progress_ == nullptr) return;
  uint64_t total = progress_->Total();
  uint64_t done = progress_->Done();
  // The bar counts in int; more entries than that are shown in proportion.
  while (total > 0x7FFFFFFF) {
    total >>= 1;
    done >>= 1;
  }
  if (pbExtract.Max() != static_cast<int>(total)) pbExtract.SetMax(static_cast<int>(total));
  pbExtract.SetPosition(static_cast<int>(done));
}
