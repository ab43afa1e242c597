#include "winlib/ui/SelectDirectory.h"

#include <windows.h>

#include "pathtext/PathText.h"
#include "winlib/Error.h"
#include "winlib/Path.h"
#include "winlib/ui/Dialogs.h"
#include "winlib/ui/Folders.h"
#include "winlib/ui/SelectDirectoryDialog.h"

namespace winlib::ui {
namespace {

TFormDefinition DialogDefinition(HWND owner) {
  TFormDefinition d;
  d.ClassName = "TSelectDirDlg";
  d.Caption = "Select Directory";
  d.Position = TPosition::poScreenCenter;
  d.ClientWidth = 320;
  d.ClientHeight = 262;
  d.Font = TFont{"Arial", 13};
  d.Owner = owner;
  // In front of an owner that stays on top of other windows, the dialog must too.
  d.StayOnTop = owner != nullptr && (::GetWindowLongA(owner, GWL_EXSTYLE) & WS_EX_TOPMOST);
  d.ShowInTaskbar = false;
  return d;
}

}  // namespace

TSelectDirDlg::TSelectDirDlg(HWND owner, const std::string& start, TSelectDirOpts options)
    : TForm(nullptr, DialogDefinition(owner)),
      options_(options),
      lblName(*this, {8, 8, 304, 16}, TLabel::TLayout::WordWrap, "Directory name:"),
      edtName(*this, {8, 26, 304, 22}),
      lblFolders(*this, {8, 56, 304, 16}, TLabel::TLayout::WordWrap, "Folders:"),
      lstFolders(*this, {8, 74, 304, 148}),
      btnOK(*this, {156, 230, 75, 25}, "OK"),
      btnCancel(*this, {237, 230, 75, 25}, "Cancel") {
  lstFolders.OnClick = [this](TObject* s) { lstFoldersClick(s); };
  lstFolders.OnDblClick = [this](TObject* s) { lstFoldersDblClick(s); };
  btnOK.OnClick = [this](TObject* s) { btnOKClick(s); };
  btnCancel.OnClick = [this](TObject* s) { btnCancelClick(s); };
  SetDefaultButton(&btnOK);
  SetCancelButton(&btnCancel);
  ShowFolder(start);
}

void TSelectDirDlg::ShowFolder(const std::string& folder) {
  current_ = pathtext::WithoutTrailingSeparators(folder);
  edtName.SetText(current_);
  lstFolders.Clear();
  if (pathtext::FolderAbove(current_) != current_) lstFolders.Add("..");
  for (const std::string& name : SubFolders(current_)) lstFolders.Add(name);
}

void TSelectDirDlg::lstFoldersClick(TObject*) {
  int index = lstFolders.ItemIndex();
  if (index >= 0) edtName.SetText(ResolveFolder(current_, lstFolders.Item(index)));
}

void TSelectDirDlg::lstFoldersDblClick(TObject*) {
  int index = lstFolders.ItemIndex();
  if (index >= 0) ShowFolder(ResolveFolder(current_, lstFolders.Item(index)));
}

void TSelectDirDlg::btnOKClick(TObject*) {
  std::string folder = ResolveFolder(current_, edtName.Text());
  if (!DirectoryExists(folder)) {
    if (!(options_ & sdAllowCreate)) return;
    if ((options_ & sdPrompt) && !ConfirmYesNo(kCreateFolderQuestion)) {
      edtName.SetFocus();
      return;
    }
    // A folder that cannot be made is reported in the error box and the dialog stays open.
    if ((options_ & sdPerformCreate) && !ForceDirectories(folder)) {
      const DWORD error = ::GetLastError();
      throw Error(
          WithSystemReason("The folder " + folder +
                               " could not be made. Type another name, or choose a folder in "
                               "which you may make folders.",
                           CallFailed("CreateDirectoryA", folder, error)));
    }
  }
  chosen_ = folder;
  SetModalResult(mrOk);
}

void TSelectDirDlg::btnCancelClick(TObject*) { SetModalResult(mrCancel); }

bool SelectDirectory(std::string& directory, TSelectDirOpts options, int /*helpContext*/) {
  TSelectDirDlg dialog(::GetActiveWindow(), directory, options);
  if (dialog.ShowModal() != mrOk) return false;
  directory = dialog.Chosen();
  return true;
}

}  // namespace winlib::ui
