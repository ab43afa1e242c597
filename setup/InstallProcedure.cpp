// The install procedure: what OK does in the install-folder window.
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

#include "setup/FileBaseName.h"
#include "setup/RightStr.h"
#include "setup/SetupSettings.h"
#include "setup/ShellEntries.h"
#include "setup/fMain.h"
#include "winlib/ui/Dialogs.h"
#include "winlib/ui/Folders.h"
#include "winlib/ui/Screen.h"

using namespace winlib::ui;

namespace {

// The main archive must be a file: FindFirstFileA finds it and it is not a folder.
bool IsExistingFile(const std::string& path) {
  if (path.empty()) return false;
  WIN32_FIND_DATAA data;
  HANDLE find = ::FindFirstFileA(path.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  ::FindClose(find);
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A folder typed relative to somewhere ("Apps\Books", "C:Books", "..\Books") is taken against
// the current folder now, while the user still sees it in the confirmation: the shortcuts and
// the uninstall entry need a full path, and the extraction passes change the current folder.
std::string MakeAbsolute(const std::string& folder) {
  bool driveRooted = folder.size() >= 3 && folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/');
  bool unc = folder.size() >= 2 && (folder[0] == '\\' || folder[0] == '/') &&
             (folder[1] == '\\' || folder[1] == '/');
  if (driveRooted || unc) return folder;
  // An empty box means the root of the current drive, which "\" names as well.
  const std::string typed = folder.empty() ? "\\" : folder;
  DWORD length = ::GetFullPathNameA(typed.c_str(), 0, nullptr, nullptr);
  if (length == 0) return folder;
  std::string full(length, '\0');
  length = ::GetFullPathNameA(typed.c_str(), length, full.data(), nullptr);
  full.resize(length);
  return full;
}

// The installer's first command-line argument, empty when there is none.
std::string FirstArgument() { return __argc > 1 ? __argv[1] : ""; }

bool IsNetworkMode() {
  std::string argument = FirstArgument();
  for (char& c : argument) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return argument == "network";
}

// Sets the screen cursor for the life of the object and puts the old one back on every way out.
class CursorScope {
 public:
  explicit CursorScope(TCursor cursor) : saved_(Screen.Cursor()) { Screen.SetCursor(cursor); }
  ~CursorScope() { Screen.SetCursor(saved_); }
  CursorScope(const CursorScope&) = delete;
  CursorScope& operator=(const CursorScope&) = delete;

 private:
  TCursor saved_;
};

}  // namespace

// Runs one extraction pass; an error that leaves Extract is reported with the pass's own text
// and does not stop the installation. True when the pass wrote every entry.
bool TForm1::RunPass(const std::string& archive, const std::string& target, ExtrOption mode,
                     const char* errorText) {
  ZipMaster1.ZipFilename = archive;
  ZipMaster1.ExtrBaseDir = target;
  ZipMaster1.ExtrOptions = {};
  ZipMaster1.ExtrOptions.Include(mode);
  ZipMaster1.ExtrOptions.Include(ExtrDirNames);
  try {
    ZipMaster1.Extract();
  } catch (...) {
    ShowMessage(errorText);
    return false;
  }
  return ZipMaster1.Complete();
}

void TForm1::bitbtnOKClick(TObject*) {
  SetupSettings.InstallDir = MakeAbsolute(edtPath.Text());
  if (RightStr(SetupSettings.InstallDir, 1) != "\\") SetupSettings.InstallDir += "\\";
  const std::string& installDir = SetupSettings.InstallDir;

  if (!IsExistingFile(SetupSettings.ZipFile)) {
    ShowMessage("Could Not Locate Zip File");
    return;
  }
  if (!ConfirmOkCancel("Installing " + SetupSettings.AppName + " on " + installDir)) return;
  ForceDirectories(installDir);
  if (!DirectoryExists(installDir)) {
    ShowMessage("Could not create " + installDir);
    return;
  }

  int filesExtracted = 0;
  {
    CursorScope hourglass(crHourGlass);
    const std::string& source = SetupSettings.SourceDir;
    ::CopyFileA((source + SetupSettings.RegFile).c_str(), (installDir + SetupSettings.RegFile).c_str(), FALSE);
    ::CopyFileA((source + "setup.cfg").c_str(), (installDir + "setup.cfg").c_str(), FALSE);

    // Pass 1, the main archive. Unless it wrote every entry, the user has been told why and
    // nothing is built on it: no shortcuts to missing files, no uninstall entry, no further
    // pass; OK may be pressed again.
    if (!RunPass(SetupSettings.ZipFile, installDir, ExtrOverWrite,
                 "Error in Extract; Fatal DLL Exception in mainunit")) {
      return;
    }
    filesExtracted = ZipMaster1.ExtractedCount();

    // A refused shell step has said why; the installation is not complete without the
    // entries, so it ends here as after a failed pass 1.
    if (!IsNetworkMode() && !InstallShellEntries()) return;

    // Pass 2 tests for the fixed Data folder but fills the folder named after its archive.
    if (!SetupSettings.DontReplace.empty() && !DirectoryExists(installDir + "\\Data")) {
      SetupSettings.DontReplace = source + SetupSettings.DontReplace;
      std::string folder = installDir + "\\" + FileBaseName(SetupSettings.DontReplace);
      ::CreateDirectoryA(folder.c_str(), nullptr);
      RunPass(SetupSettings.DontReplace, folder, ExtrUpdate,
              "Error in Extract; Fatal DLL Exception in main unit");
    }
    // Pass 3 tests for and makes the folder named after its archive but fills Reports.
    if (!SetupSettings.DontReplace2.empty() &&
        !DirectoryExists(installDir + "\\" + FileBaseName(SetupSettings.DontReplace2))) {
      SetupSettings.DontReplace2 = source + SetupSettings.DontReplace2;
      std::string folder = installDir + "\\" + FileBaseName(SetupSettings.DontReplace2);
      ::CreateDirectoryA(folder.c_str(), nullptr);
      RunPass(SetupSettings.DontReplace2, installDir + "\\Reports", ExtrUpdate,
              "Error in Extract; Fatal DLL Exception in mainunit");
    }
  }

  // Said once everything that could fail has run, so it is never followed by an error.
  ShowMessage(std::to_string(filesExtracted) + " files extracted.  Installation Complete.");

  if (!SetupSettings.ReadMe.empty()) {
    SetupSettings.ReadMe = SetupSettings.SourceDir + SetupSettings.ReadMe;
    ::ShellExecuteA(nullptr, nullptr, SetupSettings.ReadMe.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
  CloseBothWindows();
}
