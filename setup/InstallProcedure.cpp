// The install procedure, and the window's side of it: what OK does in the install-folder window.
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>

#include "guards/ProtectedFolders.h"
#include "kit/DataPasses.h"
#include "kit/InstallNames.h"
#include "kit/KitFiles.h"
#include "kit/SetupMessages.h"
#include "pathtext/PathText.h"
#include "setup/ArchiveEntries.h"
#include "setup/DataFolder.h"
#include "setup/FoldersMade.h"
#include "setup/InstallLock.h"
#include "setup/InstallProcedure.h"
#include "setup/InstallRefusals.h"
#include "setup/SetupSettings.h"
#include "setup/ShellEntries.h"
#include "setup/UninstallEntry.h"
#include "setup/fMain.h"
#include "winlib/Error.h"
#include "winlib/Owner.h"
#include "winlib/Path.h"
#include "winlib/Wide.h"
#include "winlib/Writing.h"
#include "winlib/ui/Dialogs.h"
#include "winlib/ui/Screen.h"

using namespace winlib::ui;
using winlib::DirectoryExists;

namespace {

// The main archive must be a file: FindFirstFileA finds it and it is not a folder. (Not
// winlib::IsFile: a name with wildcards that matches a file passes here.)
bool IsExistingFile(const std::string& path) {
  if (path.empty()) return false;
  WIN32_FIND_DATAA data;
  winlib::FindHandle find(::FindFirstFileA(path.c_str(), &data));
  return find && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A folder typed relative to somewhere ("Apps\Books", "\Apps", "C:Books", "..\Books") is taken
// against Start, the folder that was current when Setup started, and shown so in the
// confirmation: the shortcuts and the uninstall entry need a full path, and the extraction
// passes move the current folder, so a second OK after a stop would otherwise nest the
// folder inside the first one.
std::string MakeAbsolute(const std::string& start, const std::string& folder) {
  if (pathtext::IsAbsolute(folder)) return folder;
  bool startHasDrive = pathtext::HasDrive(start);
  // An empty box means the root of the drive, which "\" names as well.
  std::string joined = folder.empty() ? "\\" : folder;
  if (pathtext::IsSeparator(joined[0])) {
    if (startHasDrive) joined = start.substr(0, 2) + joined;
  } else if (pathtext::HasDrive(joined)) {
    // Drive-relative: against Start when it is on that drive, else the drive's own folder.
    if (startHasDrive && pathtext::AsciiLower(joined[0]) == pathtext::AsciiLower(start[0])) {
      joined = pathtext::WithoutTrailingSeparators(start) + "\\" + joined.substr(2);
    }
  } else {
    joined = pathtext::WithoutTrailingSeparators(start) + "\\" + joined;
  }
  return winlib::FullPathName(joined).value_or(folder);
}

// Copies the file Source into the install folder as Name; raises winlib::Error.
void CopyIntoInstallFolder(const std::string& source, const std::string& installDir,
                           const std::string& name) {
  winlib::CopyIntoFolder(winlib::ToWide(source), winlib::ToWide(installDir), winlib::ToWide(name));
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

// One extraction pass; an error that leaves Extract is reported with the pass's own text.
// True when the pass wrote every entry.
bool RunPass(TInstallServices& services, const std::string& archive, const std::string& target,
             ExtrOption mode, const char* errorText, int* filesWritten = nullptr) {
  int written = 0;
  bool complete = false;
  try {
    complete = services.Extract(archive, target, mode, &written);
  } catch (...) {
    // Every error that leaves Extract is told with the pass's own text and ends the pass like
    // any other failure: what the component can raise (ZipMaster.h) and, as a last resort,
    // whatever else a progress handler throws, which would otherwise leave the procedure
    // between its passes with the generic error box instead.
    services.ShowMessage(errorText);
    return false;
  }
  if (filesWritten) *filesWritten = written;
  return complete;
}

// The box for a data pass refused because Folder would not be inside the install folder.
std::string RefusedPass(const std::string& archive, const std::string& folder,
                        const std::string& reason) {
  // A reason that ends with the system's text has its full stop already.
  return "Nothing was extracted from " + archive + ": the folder " + folder + " " + reason +
         (reason.ends_with('.') ? "" : ".");
}

// True when every folder Judged is the install folder or a real folder directly inside it;
// else the user is told of the first that is not, and why.
bool FoldersInside(TInstallServices& services, const std::string& archive,
                   std::initializer_list<const TDataFolder*> judged) {
  for (const TDataFolder* folder : judged) {
    if (!folder->Refusal().empty()) {
      services.ShowMessage(RefusedPass(archive, folder->Path(), folder->Refusal()));
      return false;
    }
  }
  return true;
}

// Pass 2 or 3: Archive into the pass's filled folder in update mode, after making the folder
// named after the archive and the filled one, one level each, and judging both. When a
// folder is refused or the pass does not write everything, the folders it made go again with
// what it put in them, so the next installation runs it again; folders that were there
// before stay as they are.
bool RunDataPass(TInstallServices& services, const kit::DataPass& pass, const std::string& archive,
                 const std::string& installDir, const char* errorText) {
  TFoldersMade made;
  made.Make(installDir + "\\" + pass.made);
  made.Make(installDir + "\\" + pass.filled);
  // The archive component leaves the current folder at the target; a folder that is current
  // cannot be removed.
  std::string current = winlib::CurrentDirectory();
  bool complete = false;
  {
    // Both stay open while the pass runs, so neither can be swapped for a link meanwhile.
    TDataFolder madeFolder(installDir, pass.made);
    TDataFolder filled(installDir, pass.filled);
    if (FoldersInside(services, archive, {&madeFolder, &filled})) {
      complete = RunPass(services, archive, installDir + "\\" + pass.filled, ExtrUpdate, errorText);
    }
  }
  if (complete) return true;
  ::SetCurrentDirectoryA(current.c_str());
  made.RemoveAll();
  return false;
}

// Runs a data pass when it is due: its archive is named and its tested folder is absent. A
// tested folder that is there but not a real folder inside the install folder refuses the
// pass before anything is made (a folder whose name alone leads out of it was refused at OK,
// DataPassRefusal). False when the pass was refused or did not write everything; the user has
// been told why.
bool RunDataPassWhenDue(TInstallServices& services, TPassProgress& progress,
                        const kit::DataPass& pass, const std::string& archive,
                        const std::string& installDir, const char* errorText) {
  if (pass.archive.empty()) {
    progress.Skip(pass.number);
    return true;
  }
  if (DirectoryExists(installDir + "\\" + pass.tested)) {
    TDataFolder tested(installDir, pass.tested);
    progress.Skip(pass.number);
    return FoldersInside(services, archive, {&tested});
  }
  progress.Begin(pass.number);
  if (!RunDataPass(services, pass, archive, installDir, errorText)) return false;
  progress.End();
  return true;
}

// What OK refuses before the confirmation, when anything is to be refused: what the
// uninstaller could not undo is not begun. The shell step's refusal comes first, so that
// the Programs value is read before the folders Windows keeps are collected (collecting them
// makes Wine's shell rewrite it); the install folder is judged before the [Icons] targets,
// which are judged below it.
std::string Refusal(const TSetupSettings& settings, const TInstallRequest& request,
                    TInstallServices& services) {
  // Found only after pass 1, the shell step's refusal left the files without an uninstall
  // entry, and every later OK wrote them again to be refused again.
  if (!request.networkMode) {
    if (std::string refusal = services.ShellEntriesRefusal(); !refusal.empty()) return refusal;
  }
  if (std::string refusal = KitFileRefusal(settings); !refusal.empty()) return refusal;
  if (std::string refusal = DataPassRefusal(settings); !refusal.empty()) return refusal;
  if (std::string refusal = InstallFolderRefusal(settings.InstallDir, services.KeptFolders());
      !refusal.empty()) {
    return refusal;
  }
  // Without an uninstall entry nothing runs the uninstaller, so "network" needs none.
  if (request.networkMode) return {};
  if (std::string refusal = UninstallerRefusal(settings.ZipFile); !refusal.empty()) return refusal;
  return IconTargetRefusal(settings.SourceDir + kit::kSetupCfg, settings.InstallDir);
}

}  // namespace

TInstallOutcome RunInstallProcedure(TSetupSettings& settings, const TInstallRequest& request,
                                    TInstallServices& services) {
  settings.InstallDir = kit::InstallDirFor(MakeAbsolute(request.startFolder, request.typedFolder));
  const std::string& installDir = settings.InstallDir;

  // Past the length the ANSI calls take, the archive would look missing.
  if (std::string refusal = KitPathRefusal(settings); !refusal.empty()) {
    services.ShowMessage(refusal);
    return TInstallOutcome::Refused;
  }
  if (!IsExistingFile(settings.ZipFile)) {
    services.ShowMessage(kit::kCouldNotLocateZipFile);
    return TInstallOutcome::Refused;
  }
  if (std::string refusal = Refusal(settings, request, services); !refusal.empty()) {
    services.ShowMessage(refusal);
    return TInstallOutcome::Refused;
  }
  if (!services.ConfirmOkCancel("Installing " + settings.AppName + " on " + installDir)) {
    return TInstallOutcome::Cancelled;
  }
  // Parent folders made on the way count as nothing written: they hold nothing of the kit.
  // When the install folder itself cannot be made they go again, so that the refusal leaves
  // the disk as it was.
  TFoldersMade made;
  if (!made.MakeWithParents(installDir)) {
    services.ShowMessage("Could not create " + installDir);
    return TInstallOutcome::Refused;
  }
  std::string lockRefusal;
  winlib::FolderLock installing = LockForInstalling(settings.AppName, installDir, &lockRefusal);
  if (!lockRefusal.empty()) {
    services.ShowMessage(lockRefusal);
    return TInstallOutcome::Refused;
  }

  int filesExtracted = 0;
  {
    CursorScope hourglass(crHourGlass);
    services.StartsWriting();
    const std::string& source = settings.SourceDir;
    // Written as new files renamed over the entries, never through them: a reinstall may find
    // either name to be a link, or a hard link, to a file elsewhere. A RegFile that cannot be
    // copied is passed over.
    try {
      CopyIntoInstallFolder(source + settings.RegFile, installDir, settings.RegFile);
    } catch (const winlib::Error&) {
    }
    // The uninstaller finds its configuration only in this copy; without it the uninstall
    // entry would start a program that removes nothing. So nothing is installed without it.
    try {
      CopyIntoInstallFolder(source + kit::kInstalledSetupCfg, installDir, kit::kInstalledSetupCfg);
    } catch (const winlib::Error& error) {
      services.ShowMessage(winlib::WithSystemReason(
          std::string("The installation stopped: ") + kit::kInstalledSetupCfg +
              " could not be copied into the install folder " + installDir +
              ", and the uninstaller reads its settings from that copy. Make sure the folder can be "
              "written to and that no folder, read-only file or running program holds that name there, "
              "then press OK again.",
          error.what()));
      return TInstallOutcome::StoppedPartWay;
    }

    // The archive paths of passes 2 and 3 are formed afresh on every run, never stored back
    // into the settings: after a stop in one of them OK runs the pass again.
    const kit::DataPass pass2 = kit::DontReplacePass(settings.DontReplace);
    const std::string pass2Archive = source + settings.DontReplace;
    const kit::DataPass pass3 = kit::DontReplace2Pass(settings.DontReplace2);
    const std::string pass3Archive = source + settings.DontReplace2;
    auto due = [&](const kit::DataPass& pass) {
      return !pass.archive.empty() && !DirectoryExists(installDir + "\\" + pass.tested);
    };

    // One progress for all the passes expected to run, sized before the first starts.
    TPassProgress progress;
    progress.Plan(kit::kMainPass, ArchiveEntryCount(settings.ZipFile));
    if (due(pass2)) progress.Plan(pass2.number, ArchiveEntryCount(pass2Archive));
    if (due(pass3)) progress.Plan(pass3.number, ArchiveEntryCount(pass3Archive));
    struct ExtractingScope {
      TInstallServices& services;
      ExtractingScope(TInstallServices& s, TPassProgress& p) : services(s) { services.SetExtracting(true, &p); }
      ~ExtractingScope() { services.SetExtracting(false, nullptr); }
    } extracting(services, progress);

    // Every pass either writes all its entries or the user has been told why and the run
    // stops there, with both windows open for another OK: no shortcuts to missing files and
    // no completion message after a failure.
    progress.Begin(kit::kMainPass);
    if (!RunPass(services, settings.ZipFile, installDir, ExtrOverWrite,
                 "Error in Extract; Fatal DLL Exception in mainunit", &filesExtracted)) {
      return TInstallOutcome::StoppedPartWay;
    }
    progress.End();
    services.ProgressChanged();

    // A refused shell step has said why; without the entries the installation is not
    // complete, so it stops here as after a failed pass.
    if (!request.networkMode && !services.InstallShellEntries()) {
      return TInstallOutcome::StoppedPartWay;
    }

    if (!RunDataPassWhenDue(services, progress, pass2, pass2Archive, installDir,
                            "Error in Extract; Fatal DLL Exception in main unit")) {
      return TInstallOutcome::StoppedPartWay;
    }
    services.ProgressChanged();
    if (!RunDataPassWhenDue(services, progress, pass3, pass3Archive, installDir,
                            "Error in Extract; Fatal DLL Exception in mainunit")) {
      return TInstallOutcome::StoppedPartWay;
    }
    services.ProgressChanged();
  }
  // The writes are over, and the box below may stay up for long.
  installing.Release();

  services.PassesDone();
  // Said once everything that could fail has run, so it is never followed by an error.
  services.ShowMessage(std::to_string(filesExtracted) + " files extracted.  Installation Complete.");

  if (!settings.ReadMe.empty()) {
    settings.ReadMe = settings.SourceDir + settings.ReadMe;
    services.OpenDocument(settings.ReadMe);
  }
  services.CloseBothWindows();
  return TInstallOutcome::Completed;
}

namespace {

// The installer's first command-line argument, empty when there is none.
std::string FirstArgument() { return __argc > 1 ? __argv[1] : ""; }

bool IsNetworkMode() {
  return pathtext::SameIgnoringAsciiCase(FirstArgument(), "network");
}

// The window's side of the procedure: its boxes, its archive component ZipMaster1, the shell
// step on the process-wide settings, and its own way of ending.
class TFormServices : public TInstallServices {
 public:
  explicit TFormServices(TForm1& form) : form_(form) {}

  void ShowMessage(const std::string& text) override { winlib::ui::ShowMessage(text); }
  bool ConfirmOkCancel(const std::string& text) override { return winlib::ui::ConfirmOkCancel(text); }
  bool Extract(const std::string& archive, const std::string& target, ExtrOption mode,
               int* filesWritten) override {
    bool complete = ExtractPass(form_.ZipMaster1, archive, target, mode, filesWritten);
    size_.Add(form_.ZipMaster1);
    return complete;
  }
  // The Programs value is read once, before the folders Windows keeps are collected: asking the
  // shell for them rewrites Shell Folders from User Shell Folders (Wine does, as Windows'
  // shell may), and the group that was judged is the group that is made.
  std::string ShellEntriesRefusal() override {
    programs_ = winlib::ToWide(winlib::ProgramsFolder());
    return ::ShellEntriesRefusal(programs_, SetupSettings.AppName, KeptFolders());
  }
  // Collected once for the OK that this object serves (it takes Wine seconds): the program
  // group, the install folder and the shell step after pass 1 are judged by the same set.
  const guards::ProtectedSet& KeptFolders() override {
    if (!kept_) kept_ = guards::CollectProtectedFolders();
    return *kept_;
  }
  bool InstallShellEntries() override {
    bool written = ::InstallShellEntries(programs_, KeptFolders());
    size_.EntryWritten(written);
    return written;
  }
  void StartsWriting() override { form_.NoteOutcome(TInstallOutcome::StoppedPartWay); }
  void PassesDone() override { size_.Record(SetupSettings.AppName); }
  void OpenDocument(const std::string& path) override {
    ::ShellExecuteA(nullptr, nullptr, path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
  void CloseBothWindows() override { form_.CloseBothWindows(); }
  void SetExtracting(bool on, TPassProgress* progress) override { form_.SetExtracting(on, progress); }
  void ProgressChanged() override { form_.ShowProgress(); }

 private:
  TForm1& form_;
  std::wstring programs_;
  std::optional<guards::ProtectedSet> kept_;
  TInstalledSize size_;
};

}  // namespace

void TForm1::bitbtnOKClick(TObject*) {
  TFormServices services(*this);
  try {
    NoteOutcome(RunInstallProcedure(SetupSettings, {edtPath.Text(), startFolder_, IsNetworkMode()},
                                    services));
  } catch (...) {
    // The message loop shows the error. A run that had begun to write has said so already
    // (StartsWriting), which outweighs this.
    NoteOutcome(TInstallOutcome::Refused);
    throw;
  }
}
