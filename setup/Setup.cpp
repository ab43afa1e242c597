// Setup.exe: the start-up sequence of the installer.
#include <windows.h>
#include <objbase.h>

#include <exception>

#include "setup/CommandLine.h"
#include "setup/QuietInstall.h"
#include "setup/fMain.h"
#include "setup/fSplash.h"
#include "winlib/SafeStart.h"
#include "winlib/ui/Application.h"
#include "winlib/ui/Dialogs.h"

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

  const TSetupCommandLine line = ParseSetupCommandLine(ProcessArguments());
  // Unattended, neither window is made and no box is shown.
  if (line.quiet && !line.usage) return static_cast<int>(RunQuietInstall(line));

  try {
    Application.Initialize();
    Application.SetTitle("Setup");
    if (line.usage || !line.problem.empty()) {
      winlib::ui::ShowMessage(line.problem.empty() ? SetupUsageText() : line.problem + "\n\n" + SetupUsageText());
      return static_cast<int>(line.problem.empty() ? TInstallOutcome::Cancelled : TInstallOutcome::Refused);
    }
    // Plain construction, so the splash does not become the main window.
    frmSplash = new TfrmSplash(&Application);
    frmSplash->Show();
    frmSplash->Update();
    Application.CreateForm(Form1);
    Form1->Update();
    Form1->Show();
    Application.Run();
  } catch (const std::exception& error) {
    // Only a window that the system refuses to make gets here; the handlers' errors are
    // shown where they happen.
    Application.ShowException(error);
    Application.DestroyForms();
    return static_cast<int>(TInstallOutcome::NotStarted);
  }
  // Read before the forms go, Form1 among them.
  int exitCode = Form1->ExitCode();
  Application.DestroyForms();
  return exitCode;
}
