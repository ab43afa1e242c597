#include "setup/fSplash.h"

#include "setup/SetupSettings.h"
#include "setup/SplashPicture.h"

using namespace winlib::ui;

TfrmSplash* frmSplash = nullptr;

namespace {

TFormDefinition SplashDefinition() {
  TFormDefinition d;
  d.ClassName = "TfrmSplash";
  d.Caption = "Network Installer";
  d.BorderStyle = TFormBorderStyle::bsNone;
  d.WindowState = TWindowState::wsMaximized;
  d.Left = 204;
  d.Top = 194;
  d.ClientWidth = 536;
  d.ClientHeight = 348;
  d.Font = TFont{"Arial", 11};
  // Only the install-folder window stands for the program in the taskbar.
  d.ShowInTaskbar = false;
  return d;
}

}  // namespace

TfrmSplash::TfrmSplash(TApplication* Owner)
    : TForm(Owner, SplashDefinition()),
      Image1(*this, {0, 0, 536, 348}, /*alignClient=*/true),
      Label1(*this, {8, 8, 260, 36}, TLabel::TLayout::AutoSize, "Workstation Setup") {
  Image1.SetPicture(SplashPicture());
  Label1.SetFont(TFont{"Arial", 32, false, clWhite});
  Label1.SetColor(clBlue);
  DoCreate([this] { FormCreate(this); });
}

void TfrmSplash::FormCreate(TObject*) {
  LoadSetupSettings();
  Label1.SetCaption(SetupSettings.AppName + " " + SetupSettings.Version);
}
