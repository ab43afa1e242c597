/*
 * Declares a folder-picking form that hands back the accepted path through Chosen(), a reference
 * valid only while the form lives.
 */
#pragma once
// The form behind SelectDirectory.

#include <string>

#include "winlib/ui/Button.h"
#include "winlib/ui/Edit.h"
#include "winlib/ui/Form.h"
#include "winlib/ui/Label.h"
#include "winlib/ui/ListBox.h"
#include "winlib/ui/SelectDirectory.h"

namespace winlib::ui {

class TSelectDirDlg : public TForm {
 public:
  TSelectDirDlg(HWND owner, const std::string& start, TSelectDirOpts options);
  // The folder accepted by OK.
  const std::string& Chosen() const { return chosen_; }

 private:
  void ShowFolder(const std::string& folder);
  void lstFoldersClick(TObject* Sender);
  void lstFoldersDblClick(TObject* Sender);
  void btnOKClick(TObject* Sender);
  void btnCancelClick(TObject* Sender);

  // TSelectDirOpt bits ORed together; 7 allows a missing folder and creates it after asking.
  TSelectDirOpts options_;
  std::string current_;
  std::string chosen_;
  // Held by value, so the controls are destroyed before the TForm base.
  TLabel lblName;
  TEdit edtName;
  TLabel lblFolders;
  TListBox lstFolders;
  TButton btnOK;
  TButton btnCancel;
};

}  // namespace winlib::ui
