// Setup.exe: the start-up sequence of the installer.
#include <windows.h>
#include <objbase.h>

#include "setup/fMain.h"
#include "setup/fSplash.h"
#include "winlib/SafeStart.h"
#include "winlib/ui/Application.h"

using winlib::ui::Application;

namespace {

// The shortcut objects of the shell step need COM on this, the window thread.
struct ComApartment {
  ComApartment() { ::CoInitialize(nullptr); }
  ~ComApartment() { ::CoUninitialize(); }
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  winlib::RestrictDllSearch();
  ComApartment com;

  Application.Initialize();
  Application.SetTitle("Setup");
  // Plain construction, so the splash does not become the main window.
  frmSplash = new TfrmSplash(&Application);
  frmSplash->Show();
  frmSplash->Update();
  Application.CreateForm(Form1);
  Form1->Update();
  Form1->Show();
  Application.Run();

  Application.DestroyForms();
  return 0;
}
