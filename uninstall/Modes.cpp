#include "uninstall/Modes.h"

#include <windows.h>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "guards/Guards.h"
#include "guards/ProtectedFolders.h"
#include "kit/ConfigKeys.h"
#include "kit/KitFiles.h"
#include "pathtext/PathText.h"
#include "uninstall/DeleteFolder.h"
#include "uninstall/ExIni.h"
#include "uninstall/FolderKept.h"
#include "uninstall/FolderSecurity.h"
#include "uninstall/ProfileEdit.h"
#include "uninstall/ProgramGroup.h"
#include "uninstall/RelayFolder.h"
#include "uninstall/RemovalLock.h"
#include "uninstall/RemovalProgress.h"
#include "uninstall/Unattended.h"
#include "uninstall/UninstallSettings.h"
#include "uninstall/Vbasic32.h"
#include "winlib/Error.h"
#include "winlib/IniFile.h"
#include "winlib/Path.h"
#include "winlib/ProgramPath.h"
#include "winlib/Registry.h"
#include "winlib/Wide.h"
#include "winlib/Writing.h"

namespace {

std::string TempFolder() {
  // Without a temporary folder the relay folder's name would be relative to the current
  // folder, which is usually the install folder that the copy is about to delete.
  std::wstring folder = winlib::TemporaryFolder();
  if (folder.empty()) throw winlib::Error(winlib::CallFailed("GetTempPathW", "", ::GetLastError()));
  return winlib::FromWide(folder);
}

void DeleteRegistryValue() {
  if (UninstallSettings.RootKey.empty() || UninstallSettings.Root == nullptr) return;
  winlib::TRegistry registry(KEY_ALL_ACCESS);
  registry.SetRootKey(UninstallSettings.Root);
  // A key that opens for reading only keeps its value: the deletion is refused, silently.
  if (registry.OpenKey(UninstallSettings.OpenKey, false) ||
      registry.OpenKeyReadOnly(UninstallSettings.OpenKey)) {
    registry.DeleteValue(UninstallSettings.KeyValue);
  }
}

void DeleteUninstallEntry() {
  std::optional<std::string> key = guards::UninstallEntryKey(UninstallSettings.AppName);
  if (!key) return;
  winlib::TRegistry registry(KEY_ALL_ACCESS);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  registry.DeleteKey(*key);
}

void DeleteIconTargets(const TExInifile& ini) {
  for (const std::string& entry : ini.ReadSectionValues(kit::kIconsSection)) {
    std::optional<std::wstring> file = guards::IconTargetPath(
        UninstallSettings.WideAppPath, winlib::ToWide(kit::SplitEntry(entry).first));
    if (file) DeleteFileItself(*file);
  }
}

// The install folder: the question, then the whole folder or only the [Icons] targets. A
// folder that the guard refuses is not offered, and nothing below it is deleted, its targets
// neither: they are named relative to a folder just judged not the application's. Returns
// what the user must be told before the closing message: why the folder stayed, or what of
// it stayed; empty when there is nothing to tell. InstallationRunning says whether the folder
// stayed because another workstation is installing into it.
std::string RemoveInstallFolder(const TExInifile& ini, bool* installationRunning) {
  // The narrow text is what the user is told; the wide one is judged and removed.
  const std::string& appPath = UninstallSettings.AppPath;
  const std::wstring& wideAppPath = UninstallSettings.WideAppPath;
  if (appPath.empty()) return {};
  guards::FolderVerdict verdict = guards::FolderToDelete(wideAppPath, guards::ProtectedFolders());
  if (!verdict.allowed()) {
    FolderRemoval untouched;
    untouched.refusal = verdict.refusal;
    return FolderKeptText(appPath, untouched);
  }
  // Taken before the question and held to the end of the removal: a Yes must not take the
  // files from under an installation on another workstation, nor one start meanwhile.
  FolderRemoval unlocked;
  winlib::FolderLock removing =
      LockForRemoval(UninstallSettings.AppName, verdict.folder, &unlocked.refusal);
  if (!unlocked.refusal.empty()) {
    *installationRunning = removing.state() == winlib::FolderLock::State::Busy;
    return FolderKeptText(appPath, unlocked);
  }
  std::string question = "Do you wish to completely uninstall the application in " + appPath +
                         " including any user-created data?";
  if (Tell(question, "Uninstall", MB_YESNO) != IDYES) {
    DeleteIconTargets(ini);
    return {};
  }
  FolderRemoval removal;
  if (Unattended()) {
    removal = DeleteLockedFolder(wideAppPath, removing, nullptr);
  } else {
    RemovalProgress progress;  // its window, if it showed, is gone before any box
    removal = DeleteLockedFolder(wideAppPath, removing, &progress);
  }
  return FolderKeptText(appPath, removal);
}

}  // namespace

Mode ChooseMode(const std::string& folder) {
  if (winlib::IsFile(folder + kit::kUninstallCfg)) return Mode::Removal;
  if (winlib::IsFile(folder + kit::kInstalledSetupCfg)) return Mode::Relay;
  return Mode::NoConfiguration;
}

int RelayMode(const std::string& ownFolder) {
  WriteProfileValueReplacing(ownFolder, kit::kInstalledSetupCfg, kit::kInstalledSetupCfgToWrite,
                             kit::kSettingsSection, kit::kAppPathKey, AppPathFor(ownFolder));
  std::string temp;
  std::optional<RelayFolder> relay;
  // Each step here fails only by the system's doing, with the call's text: said of the
  // temporary folder and what the user can do about it first.
  try {
    temp = TempFolder();
    RemoveEarlierRelayFolders(temp);
    std::vector<BYTE> security = PrivateFolderSecurity(RunsElevated());
    // Held until the copy runs; from then on its program file, in use, keeps the folder.
    relay = CreateRelayFolder(temp, security);
    // A copy that fails is passed over: the program started then finds what is there.
    auto copy = [&](const std::string& from, const char* name) {
      try {
        winlib::CopyIntoFolder(winlib::ToWide(from), winlib::ToWide(relay->path),
                               winlib::ToWide(name));
      } catch (const winlib::Error&) {
        return;
      }
      ApplyDacl(relay->path + name, security);
    };
    copy(winlib::ProgramFile(), kRelayProgram);
    copy(ownFolder + kit::kInstalledSetupCfg, kit::kUninstallCfg);
  } catch (const winlib::Error& error) {
    const std::string where =
        temp.empty() ? std::string("the temporary folder")
                     : "the temporary folder " + pathtext::WithoutTrailingSeparators(temp);
    throw winlib::Error(winlib::WithSystemReason(
        "The uninstaller could not make its copy in " + where +
            ", from which it removes the application, so nothing was removed. Make sure the temporary "
            "folder exists and can be written to, then start the uninstallation again.",
        error.what()));
  }
  return StartRemovalCopy(*relay);
}

int RemovalMode(const std::string& ownFolder) {
  // The copy inherits the relay's current folder, usually the install folder, and Windows
  // does not remove a folder that a process has as its current folder.
  ::SetCurrentDirectoryA(ownFolder.c_str());
  std::string told;
  bool installationRunning = false;
  {
    TExInifile ini(ownFolder + kit::kUninstallCfg);
    LoadUninstallSettings(ini);
    DeleteRegistryValue();
    DeleteUninstallEntry();
    // Both told in one box, the group first, as it was removed first.
    std::string group = RemoveProgramGroup();
    std::string folder = RemoveInstallFolder(ini, &installationRunning);
    told = group.empty() || folder.empty() ? group + folder : group + "\n\n" + folder;
  }
  if (!told.empty()) Tell(told, "Uninstall", MB_OK);
  std::string closing = UninstallSettings.AppName + " has been Uninstalled.";
  Tell(closing, "Finished", MB_OKCANCEL);
  return RemovalExitCode(told, installationRunning);
}

void NoConfigurationMode() {
  Tell("This file may be deleted", "OK To Delete", MB_OK);
}

int RunUninstaller() {
  int code = 0;
  try {
    std::string folder = winlib::ProgramFolder();
    if (!StartUnattended(folder).empty()) return 1;
    switch (ChooseMode(folder)) {
      case Mode::Removal:
        code = RemovalMode(folder);
        break;
      case Mode::Relay:
        code = RelayMode(folder);
        break;
      case Mode::NoConfiguration:
        NoConfigurationMode();
        // Unattended, nothing removed is no success.
        code = Unattended() ? 1 : 0;
        break;
    }
  } catch (const std::exception& error) {
    Tell(error.what(), "Application Error", MB_ICONSTOP | MB_TASKMODAL);
    code = 1;
  }
  LogExitCode(code);
  return code;
}
