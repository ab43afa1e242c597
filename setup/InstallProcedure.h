#pragma once
// The install procedure apart from the window whose OK button starts it: it works on the
// settings record it is given and reaches the window (boxes, the archive component, closing)
// and the shell step only through TInstallServices, so it can run from a test as well. The
// disk it works on directly: folders, the two copies, the folders a failed pass takes back,
// and the install folder's lock, held from before the first write to the last pass
// (InstallLock.h).

#include <string>

#include "guards/Guards.h"
#include "setup/InstallOutcome.h"
#include "setup/PassProgress.h"
#include "setup/SetupSettings.h"
#include "setup/ZipMaster.h"

class TInstallServices {
 public:
  virtual ~TInstallServices() = default;
  // A plain "Setup" box.
  virtual void ShowMessage(const std::string& text) = 0;
  // The "Confirm" box with OK and Cancel; true for OK.
  virtual bool ConfirmOkCancel(const std::string& text) = 0;
  // One extraction of Archive below Target with the options Mode and ExtrDirNames. True when
  // every entry was written (or, in update mode, deliberately left alone); the number of
  // files written in FilesWritten. The user has been told of anything else. May raise.
  virtual bool Extract(const std::string& archive, const std::string& target, ExtrOption mode,
                       int* filesWritten) = 0;
  // Why the shell step would refuse the settings, as the text of the box that says so; empty
  // when it would not. Asked before anything is written, so that a refused kit leaves the disk
  // as it was.
  virtual std::string ShellEntriesRefusal() = 0;
  // The folders Windows and its users keep, which the install folder is judged against as the
  // uninstaller will judge it: one set for the whole run, asked after ShellEntriesRefusal.
  virtual const guards::ProtectedSet& KeptFolders() = 0;
  // The Start-menu shortcuts and the uninstall entry; raises what the shell step raises.
  // False when the shell step refused the settings and has told the user why.
  virtual bool InstallShellEntries() = 0;
  // The run is about to write its first file: from here on a stop, or an error that leaves the
  // procedure, leaves part of an installation behind.
  virtual void StartsWriting() {}
  // Every pass has written its files: the installation is complete but for its closing
  // message, the read-me and the windows.
  virtual void PassesDone() {}
  // Opens a document with its associated program, without waiting.
  virtual void OpenDocument(const std::string& path) = 0;
  // Ends the installer: both windows closed.
  virtual void CloseBothWindows() = 0;
  // The extraction passes begin (On, with the progress over all of them, which Extract
  // feeds while it runs) or are over, after the last pass or a stop.
  virtual void SetExtracting(bool /*on*/, TPassProgress* /*progress*/) {}
  // Progress has changed between passes.
  virtual void ProgressChanged() {}
};

struct TInstallRequest {
  std::string typedFolder;  // the text of edtPath
  std::string startFolder;  // the current folder when Setup started
  bool networkMode = false; // "network" as the first command-line argument
};

// One run of the procedure for Request. Sets Settings.InstallDir; reads the other fields.
// Returns Completed when the installation completed (the completion message shown, the
// windows closed); else how it stopped (Cancelled, Refused or StoppedPartWay), with the user
// told why and the windows left open for another OK. Errors of the shell step leave it, with
// the screen cursor set back, after StartsWriting.
TInstallOutcome RunInstallProcedure(TSetupSettings& settings, const TInstallRequest& request,
                         TInstallServices& services);
