#pragma once
// The install-folder window, the program's main window: it proposes the install folder,
// lets the user browse for another, and offers OK (the install procedure) and Cancel.

#include <windows.h>

#include <string>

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

 private:
  // One extraction pass through ZipMaster1; true when it wrote every entry.
  bool RunPass(const std::string& archive, const std::string& target, ExtrOption mode,
               const char* errorText);
  // Pass 2 or 3; true when it wrote every entry, otherwise the folders it made are gone again.
  bool RunDataPass(const std::string& archive, const std::string& testFolder,
                   const std::string& target, const char* errorText);
  // How Cancel and a completed installation end the program: the window back to its normal
  // state, the splash hidden, then this window closed, which ends the message loop.
  void CloseBothWindows();
  // While archives are extracted the window keeps answering, but OK, Cancel, Browse and the
  // close box do nothing, and the progress bar shows; Off puts everything back.
  void SetExtracting(bool on);
  void ShowProgress();
  void FormCloseQuery(winlib::ui::TObject* Sender, bool& CanClose);

  bool extracting_ = false;
  HWND focusBeforeExtracting_ = nullptr;
  TPassProgress progress_;

  // The current folder when Setup started, against which a relative install folder is taken.
  std::string startFolder_;
};

// The process's current folder.
std::string CurrentDirectory();

extern TForm1* Form1;
