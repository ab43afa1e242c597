#include "setup/QuietServices.h"

#include <optional>

#include "guards/Guards.h"
#include "kit/ConfigKeys.h"
#include "kit/InstallNames.h"
#include "kit/KitFiles.h"
#include "kit/NameRules.h"
#include "setup/ShellEntries.h"
#include "winlib/IniFile.h"
#include "winlib/Path.h"
#include "winlib/Wide.h"

void TQuietServices::ShowMessage(const std::string& text) { log_.Line("Box: " + text); }

bool TQuietServices::ConfirmOkCancel(const std::string& text) {
  log_.Line("Install folder: " + settings_.InstallDir);
  log_.Line("Confirm: " + text + " (taken as OK)");
  return true;
}

bool TQuietServices::Extract(const std::string& archive, const std::string& target, ExtrOption mode,
                             int* filesWritten) {
  log_.Line("Pass: " + archive + " into " + target + (mode == ExtrUpdate ? " (update)" : " (replace)"));
  bool complete = ExtractPass(zip_, archive, target, mode, filesWritten);
  size_.Add(zip_);
  std::optional<uint64_t> bytes = zip_.ExtractedBytes();
  log_.Line("Pass: " + archive + ": " + std::to_string(*filesWritten) + " files, " +
            (bytes ? std::to_string(*bytes) : std::string("unknown")) + " bytes written" +
            (complete ? "" : "; not every entry was written"));
  return complete;
}

std::string TQuietServices::ShellEntriesRefusal() {
  return judgement_.ShellEntriesRefusal(settings_.AppName);
}

const guards::ProtectedSet& TQuietServices::KeptFolders() { return judgement_.KeptFolders(); }

bool TQuietServices::InstallShellEntries() {
  bool written = judgement_.InstallShellEntries();
  size_.EntryWritten(written);
  if (written) {
    LogShortcuts();
    LogUninstallEntry();
  }
  return written;
}

void TQuietServices::PassesDone() {
  if (std::optional<uint32_t> kilobytes = size_.Record(settings_.AppName)) {
    log_.Line(std::string("Uninstall entry: ") + kit::kEstimatedSizeValue + " = " + std::to_string(*kilobytes));
  }
}

void TQuietServices::OpenDocument(const std::string& path) {
  log_.Line("Read-me not opened: " + path);
}

void TQuietServices::LogShortcuts() {
  std::optional<std::wstring> wideGroup =
      guards::ProgramGroupFolder(judgement_.ProgramsFolder(), winlib::ToWide(settings_.AppName));
  if (!wideGroup) return;
  const std::string group = winlib::FromWide(*wideGroup);
  const winlib::TIniFile config(settings_.SourceDir + kit::kSetupCfg);
  for (const std::string& line : config.ReadSectionValues(kit::kIconsSection)) {
    const auto [target, name] = kit::SplitEntry(line);
    if (kit::RelativePathProblem(name) != nullptr) continue;
    std::string file = kit::ShortcutFile(group, name);
    // A name with "\" names a subfolder of the group, which is not made: whatever is there
    // was not saved by this run.
    bool saved = kit::ShortcutNameProblem(name) == nullptr && winlib::IsFile(file);
    log_.Line((saved ? "Shortcut: " : "Shortcut not saved: ") + file + " -> " +
              kit::ShortcutTarget(settings_.InstallDir, target));
  }
}

void TQuietServices::LogUninstallEntry() {
  log_.Line("Uninstall entry: HKEY_LOCAL_MACHINE\\" + kit::UninstallEntryKeyFor(settings_.AppName));
  for (const kit::UninstallEntryValue& value :
       kit::UninstallEntryValues(UninstallEntryFactsFor(settings_, std::nullopt))) {
    log_.Line(std::string("Uninstall entry: ") + value.name + " = " + value.text);
  }
}
