#pragma once
// The install-folder window, the program's main window: it proposes the install folder,
// lets the user browse for another, and offers OK (the install procedure) and Cancel.

#include <windows.h>

#include <string>

#include "setup/InstallOutcome.h"
#include "setup/PassProgress.h"
#include "setup/ZipMaster.h"
#include "winlib/ui/Application.h"
#include "winlib/ui/Button.h"
#include "winlib/ui/Edit.h"
#include "winlib/ui/Form.h"
#include "winlib/ui/Label.h"
#include "winlib/ui/ProgressBar.h"

class TForm1 : public winlib::ui::TForm {
 public:
  explicit TForm1(winlib::ui::TApplication* Owner);

  winlib::ui::TButton btnBrowse;
  winlib::ui::TLabel Label1;
  winlib::ui::TBitBtn bitbtnOK;
  winlib::ui::TBitBtn bitbtnCancel;
  TZipMaster ZipMaster1;
  winlib::ui::TEdit edtPath;
  // Below the buttons, shown only while archives are extracted.
  winlib::ui::TProgressBar pbExtract;

  void btnBrowseClick(winlib::ui::TObject* Sender);
  void bitbtnCancelClick(winlib::ui::TObject* Sender);
  void FormCreate(winlib::ui::TObject* Sender);
  // The install procedure (InstallProcedure.cpp).
  void bitbtnOKClick(winlib::ui::TObject* Sender);

  // How Cancel and a completed installation end the program: the window back to its normal
  // state, the splash hidden, then this window closed, which ends the message loop.
  void CloseBothWindows();
  // While archives are extracted the window keeps answering, but OK, Cancel, Browse and the
  // close box do nothing, and the progress bar shows Progress, which the archive component's
  // reports feed; off puts everything back.
  void SetExtracting(bool on, TPassProgress* progress);
  // Shows the progress again after a change outside an extraction (a pass ended or skipped).
  void ShowProgress();
  // Adds how a run of the install procedure came out to what the earlier runs came to
  // (Combine); the program's exit code once the window has closed is the result.
  void NoteOutcome(TInstallOutcome outcome) { outcome_ = Combine(outcome_, outcome); }
  int ExitCode() const { return static_cast<int>(outcome_); }

 private:
  void FormCloseQuery(winlib::ui::TObject* Sender, bool& CanClose);

  bool extracting_ = false;
  HWND focusBeforeExtracting_ = nullptr;
  TPassProgress* progress_ = nullptr;
  // Until OK is pressed, closing the window is a cancel.
  TInstallOutcome outcome_ = TInstallOutcome::Cancelled;
  // The current folder when Setup started, against which a relative install folder is taken.
  std::string startFolder_;
};

extern TForm1* Form1;
