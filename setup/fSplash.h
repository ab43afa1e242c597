#pragma once
// The splash window: a borderless window over the whole screen with the picture and the
// application's name and version. Creating it loads the installer's settings.

#include "winlib/ui/Application.h"
#include "winlib/ui/Form.h"
#include "winlib/ui/GraphicControl.h"
#include "winlib/ui/Label.h"

class TfrmSplash : public winlib::ui::TForm {
 public:
  explicit TfrmSplash(winlib::ui::TApplication* Owner);

  winlib::ui::TImage Image1;
  winlib::ui::TLabel Label1;

  void FormCreate(winlib::ui::TObject* Sender);
};

extern TfrmSplash* frmSplash;
