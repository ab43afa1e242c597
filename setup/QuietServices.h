#pragma once
// The install procedure's side with no one at the screen: every box's text goes to the log
// instead, "Confirm" is answered with OK, the archives are extracted by a component of its
// own that no window owns, the read-me is not opened and there are no windows to close. What
// the procedure does it logs: each pass with its archive, files and bytes, each shortcut and
// the uninstall entry's values.

#include <optional>
#include <string>

#include "setup/InstallProcedure.h"
#include "winlib/LogFile.h"
#include "setup/UninstallEntry.h"
#include "setup/ZipMaster.h"

class TQuietServices : public TInstallServices {
 public:
  TQuietServices(TSetupSettings& settings, winlib::TLogFile& log) : settings_(settings), log_(log) {}

  void ShowMessage(const std::string& text) override;
  bool ConfirmOkCancel(const std::string& text) override;
  bool Extract(const std::string& archive, const std::string& target, ExtrOption mode,
               int* filesWritten) override;
  std::string ShellEntriesRefusal() override;
  const guards::ProtectedSet& KeptFolders() override;
  bool InstallShellEntries() override;
  void StartsWriting() override { writing_ = true; }
  void PassesDone() override;
  void OpenDocument(const std::string& path) override;
  void CloseBothWindows() override {}

  // Whether the run has begun to write: an error from here on leaves part of an installation.
  bool Writing() const { return writing_; }

 private:
  void LogShortcuts();
  void LogUninstallEntry();

  TSetupSettings& settings_;
  winlib::TLogFile& log_;
  TZipMaster zip_;
  TInstalledSize size_;
  std::wstring programs_;
  std::optional<guards::ProtectedSet> kept_;
  bool writing_ = false;
};
