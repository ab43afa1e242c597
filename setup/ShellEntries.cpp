#include "setup/ShellEntries.h"

#include <windows.h>

#include <optional>

#include "guards/Guards.h"
#include "guards/ProtectedFolders.h"
#include "kit/ConfigKeys.h"
#include "kit/InstallNames.h"
#include "kit/KitFiles.h"
#include "kit/NameRules.h"
#include "kit/PathLength.h"
#include "setup/SetupSettings.h"
#include "setup/ShellLink.h"
#include "setup/UninstallEntry.h"
#include "winlib/IniFile.h"
#include "winlib/Registry.h"
#include "winlib/Wide.h"
#include "winlib/ui/Dialogs.h"

namespace {

const char* kNothingInstalled = "Nothing was installed: ";

}  // namespace

std::string ShellEntriesRefusal(const std::wstring& programsFolder, const std::string& appName,
                                const guards::ProtectedSet& kept) {
  // Judged as the guard judges it, widened, and named to the user as it was read.
  const std::wstring wideAppName = winlib::ToWide(appName);
  if (const char* problem = kit::AppNameProblem(wideAppName)) {
    return std::string(kNothingInstalled) + "the application name \"" + appName + "\" " + problem +
           ", so it cannot name the Start-menu folder and the uninstall entry.";
  }
  std::optional<std::wstring> group = guards::ProgramGroupFolder(programsFolder, wideAppName);
  if (!group) return {};
  // The group and its shortcuts are made through the ANSI calls, and named so to the user.
  const std::string groupText = winlib::FromWide(*group);
  if (std::string tooLong = kit::PathTooLong(groupText); !tooLong.empty()) {
    return std::string(kNothingInstalled) + "the Start-menu folder " + groupText +
           " cannot be made: " + tooLong + ".";
  }
  // Judged as the uninstaller will judge it, by what the folder is on disk: a group that is
  // the user's StartUp folder would run the shortcuts at every logon and could never be
  // removed again.
  guards::FolderVerdict verdict = guards::FolderToDelete(*group, kept);
  if (verdict.allowed()) return {};
  return std::string(kNothingInstalled) + "the Start-menu folder " + groupText +
         " cannot be the application's own: " + verdict.refusal + ".";
}

std::string ShortcutsSkipped(const std::wstring& programsFolder, const std::string& appName) {
  if (guards::ProgramGroupFolder(programsFolder, winlib::ToWide(appName))) return {};
  const char* why = programsFolder.empty() ? "the registry names no Start-menu Programs folder."
                                           : "the registry's Start-menu Programs folder is not a full path.";
  return std::string("No Start-menu shortcuts were made: ") + why;
}

bool InstallShellEntries() {
  // Read before the folders Windows keeps are collected, which makes Wine's shell rewrite it.
  const std::wstring programs = winlib::ToWide(winlib::ProgramsFolder());
  return InstallShellEntries(programs, guards::ProtectedFolders());
}

bool InstallShellEntries(const std::wstring& programs, const guards::ProtectedSet& kept) {
  // What the uninstaller could not remove again is not made: an AppName of "..", "*" or ""
  // would name the Programs folder, every group or the Uninstall key itself. The procedure
  // asked this before writing; the Programs value may have changed since.
  if (std::string refusal = ShellEntriesRefusal(programs, SetupSettings.AppName, kept); !refusal.empty()) {
    winlib::ui::ShowMessage(refusal);
    return false;
  }
  // Without a Programs folder only the shortcuts are missing: the uninstall entry needs
  // AppName alone, and the application works without its shortcuts.
  if (std::string skipped = ShortcutsSkipped(programs, SetupSettings.AppName); !skipped.empty()) {
    winlib::ui::ShowMessage(skipped);
  } else {
    const std::string groupFolder = winlib::FromWide(
        *guards::ProgramGroupFolder(programs, winlib::ToWide(SetupSettings.AppName)));
    // An existing folder is fine, and a missing parent means the shortcuts will quietly fail
    // to save: neither stops the uninstall entry from being written.
    ::CreateDirectoryA(groupFolder.c_str(), nullptr);
    const winlib::TIniFile config(SetupSettings.SourceDir + kit::kSetupCfg);
    const std::wstring installDir = winlib::ToWide(SetupSettings.InstallDir);
    for (const std::string& line : config.ReadSectionValues(kit::kIconsSection)) {
      const auto [target, name] = kit::SplitEntry(line);
      // A name is one file in the group: "Tools\Run" would need a subfolder, which is not
      // made (the uninstaller and the group's other users expect one flat folder), and
      // "..\..\x" would leave the group. Such a shortcut is not saved, whatever the group
      // already holds, and the next line is made as usual.
      if (kit::ShortcutNameProblem(name) != nullptr) continue;
      // OK refused a target the uninstaller would not delete again; one that has become so
      // since (a link put on its way) gets no shortcut either.
      if (!guards::IconTargetPath(installDir, winlib::ToWide(target))) continue;
      CreateShellLink(kit::ShortcutTarget(SetupSettings.InstallDir, target), name, "", groupFolder);
    }
  }

  winlib::TRegistry registry(KEY_ALL_ACCESS);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // A key that cannot be created surfaces as the first write's error.
  registry.OpenKey(kit::UninstallEntryKeyFor(SetupSettings.AppName), true);
  WriteUninstallEntry(registry, UninstallEntryFactsFor(SetupSettings, std::nullopt));
  return true;
}
