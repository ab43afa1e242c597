#include "setup/fMain.h"

#include <windows.h>

#include <vector>

#include "setup/SetupSettings.h"
#include "setup/fSplash.h"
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

std::string CurrentDirectory() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    DWORD length = ::GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(length + 1);
  }
}

TForm1::TForm1(TApplication* Owner)
    : TForm(Owner, MainDefinition()),
      btnBrowse(*this, {280, 72, 41, 23}, "Browse"),
      Label1(*this, {24, 24, 297, 42}, TLabel::TLayout::WordWrap, ""),
      bitbtnOK(*this, {88, 120, 75, 25}, TBitBtnKind::bkOK),
      bitbtnCancel(*this, {168, 120, 75, 25}, TBitBtnKind::bkCancel),
      edtPath(*this, {24, 72, 257, 22}),
      startFolder_(CurrentDirectory()) {
  edtPath.SetColor(clAqua);
  edtPath.SetFont(TFont{"Arial", 11, true});
  btnBrowse.SetFont(TFont{"Arial", 9});
  bitbtnOK.SetFont(TFont{"Arial", 11, true});
  bitbtnCancel.SetFont(TFont{"Arial", 11, true});
  SetTabOrder({&edtPath, &btnBrowse, &bitbtnOK, &bitbtnCancel});
  btnBrowse.OnClick = [this](TObject* s) { btnBrowseClick(s); };
  bitbtnOK.OnClick = [this](TObject* s) { bitbtnOKClick(s); };
  bitbtnCancel.OnClick = [this](TObject* s) { bitbtnCancelClick(s); };
  DoCreate([this] { FormCreate(this); });
}

void TForm1::FormCreate(TObject*) {
  Form1->SetCaption(SetupSettings.AppName + " " + Form1->Caption());
  Label1.SetCaption("Enter the folder location  to install " + SetupSettings.AppName +
                    " or hit the Browse button to select a parent directory.");
  edtPath.SetText(edtPath.Text() + SetupSettings.DefaultInstallDir);
}

void TForm1::btnBrowseClick(TObject*) {
  SetupSettings.InstallDir = CurrentDirectory();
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

