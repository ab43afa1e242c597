// The install procedure: what OK does in the install-folder window.
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

#include "setup/ArchiveEntries.h"
#include "setup/FileBaseName.h"
#include "setup/FoldersMade.h"
#include "setup/RightStr.h"
#include "setup/SetupSettings.h"
#include "setup/ShellEntries.h"
#include "setup/fMain.h"
#include "winlib/Error.h"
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

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool SameDriveLetter(char a, char b) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  return upper(a) == upper(b);
}

// A folder typed relative to somewhere ("Apps\Books", "\Apps", "C:Books", "..\Books") is taken
// against Start, the folder that was current when Setup started, and shown so in the
// confirmation: the shortcuts and the uninstall entry need a full path, and the extraction
// passes move the current folder, so a second OK after a stop would otherwise nest the
// folder inside the first one.
std::string MakeAbsolute(const std::string& start, const std::string& folder) {
  bool driveRooted = folder.size() >= 3 && folder[1] == ':' && IsSeparator(folder[2]);
  bool unc = folder.size() >= 2 && IsSeparator(folder[0]) && IsSeparator(folder[1]);
  if (driveRooted || unc) return folder;
  bool startHasDrive = start.size() >= 2 && start[1] == ':';
  // An empty box means the root of the drive, which "\" names as well.
  std::string joined = folder.empty() ? "\\" : folder;
  if (IsSeparator(joined[0])) {
    if (startHasDrive) joined = start.substr(0, 2) + joined;
  } else if (joined.size() >= 2 && joined[1] == ':') {
    // Drive-relative: against Start when it is on that drive, else the drive's own folder.
    if (startHasDrive && SameDriveLetter(joined[0], start[0])) {
      joined = ExcludeTrailingBackslash(start) + "\\" + joined.substr(2);
    }
  } else {
    joined = ExcludeTrailingBackslash(start) + "\\" + joined;
  }
  DWORD length = ::GetFullPathNameA(joined.c_str(), 0, nullptr, nullptr);
  if (length == 0) return folder;
  std::string full(length, '\0');
  length = ::GetFullPathNameA(joined.c_str(), length, full.data(), nullptr);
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

// Runs one extraction pass; an error that leaves Extract is reported with the pass's own
// text. True when the pass wrote every entry.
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

// Pass 2 or 3: Archive into Target in update mode, after making TestFolder (the folder whose
// presence makes later installations skip the pass) and Target, one level each. When the pass
// does not write everything, the folders it made go again with what it put in them, so the
// next installation runs it again; folders that were there before stay as they are.
bool TForm1::RunDataPass(const std::string& archive, const std::string& testFolder,
                         const std::string& target, const char* errorText) {
  TFoldersMade made;
  made.Make(testFolder);
  made.Make(target);
  // The component leaves the current folder at the target; a folder that is current cannot
  // be removed.
  std::string current = CurrentDirectory();
  if (RunPass(archive, target, ExtrUpdate, errorText)) return true;
  ::SetCurrentDirectoryA(current.c_str());
  made.RemoveAll();
  return false;
}

void TForm1::bitbtnOKClick(TObject*) {
  SetupSettings.InstallDir = MakeAbsolute(startFolder_, edtPath.Text());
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
    // The uninstaller finds its configuration only in this copy; without it the uninstall
    // entry would start a program that removes nothing. So nothing is installed without it.
    const std::string setupFrom = source + "setup.cfg";
    const std::string setupTo = installDir + "setup.cfg";
    if (!::CopyFileA(setupFrom.c_str(), setupTo.c_str(), FALSE)) {
      ShowMessage(winlib::CallFailed("CopyFileA", setupFrom + ", " + setupTo, ::GetLastError()));
      return;
    }

    // Every pass either writes all its entries or the user has been told why and the run
    // stops there, with both windows open for another OK: no shortcuts to missing files and
    // no completion message after a failure.
    // The archive paths of passes 2 and 3 are formed afresh on every run, never stored back
    // into the settings: after a stop in one of them OK runs the pass again.
    // Pass 2 tests for the fixed Data folder but fills the folder named after its archive.
    const std::string dataArchive = source + SetupSettings.DontReplace;
    auto dataPassRuns = [&] {
      return !SetupSettings.DontReplace.empty() && !DirectoryExists(installDir + "\\Data");
    };
    // Pass 3 tests for and makes the folder named after its archive but fills Reports.
    const std::string reportsArchive = source + SetupSettings.DontReplace2;
    auto reportsPassRuns = [&] {
      return !SetupSettings.DontReplace2.empty() &&
             !DirectoryExists(installDir + "\\" + FileBaseName(SetupSettings.DontReplace2));
    };

    // One bar for all the passes expected to run, sized before the first starts.
    progress_ = TPassProgress();
    progress_.Plan(0, ArchiveEntryCount(SetupSettings.ZipFile));
    if (dataPassRuns()) progress_.Plan(1, ArchiveEntryCount(dataArchive));
    if (reportsPassRuns()) progress_.Plan(2, ArchiveEntryCount(reportsArchive));
    struct ExtractingScope {
      TForm1& form;
      explicit ExtractingScope(TForm1& f) : form(f) { form.SetExtracting(true); }
      ~ExtractingScope() { form.SetExtracting(false); }
    } extracting(*this);

    progress_.Begin(0);
    if (!RunPass(SetupSettings.ZipFile, installDir, ExtrOverWrite,
                 "Error in Extract; Fatal DLL Exception in mainunit")) {
      return;
    }
    progress_.End();
    ShowProgress();
    filesExtracted = ZipMaster1.ExtractedCount();

    if (!IsNetworkMode()) InstallShellEntries();

    if (dataPassRuns()) {
      std::string folder = installDir + "\\" + FileBaseName(dataArchive);
      progress_.Begin(1);
      if (!RunDataPass(dataArchive, folder, folder,
                       "Error in Extract; Fatal DLL Exception in main unit")) {
        return;
      }
      progress_.End();
    } else {
      progress_.Skip(1);
    }
    ShowProgress();
    if (reportsPassRuns()) {
      std::string folder = installDir + "\\" + FileBaseName(reportsArchive);
      progress_.Begin(2);
      if (!RunDataPass(reportsArchive, folder, installDir + "\\Reports",
                       "Error in Extract; Fatal DLL Exception in mainunit")) {
        return;
      }
      progress_.End();
    } else {
      progress_.Skip(2);
    }
    ShowProgress();
  }

  // Said once everything that could fail has run, so it is never followed by an error.
  ShowMessage(std::to_string(filesExtracted) + " files extracted.  Installation Complete.");

  if (!SetupSettings.ReadMe.empty()) {
    SetupSettings.ReadMe = SetupSettings.SourceDir + SetupSettings.ReadMe;
    ::ShellExecuteA(nullptr, nullptr, SetupSettings.ReadMe.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
  CloseBothWindows();
}
