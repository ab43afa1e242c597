/*
 * Judges a kit and an install folder before anything is written, as RunInstallProcedure asks. Each
 * function returns an empty string to let the run go on, or else the complete box text for the
 * first problem it meets. KitPathRefusal runs before the archive is looked for; the others follow,
 * with the install folder judged before the icon targets below it.
 */
#include "setup/InstallRefusals.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "kit/ConfigKeys.h"
#include "kit/DataPasses.h"
#include "kit/KitFiles.h"
#include "kit/NameRules.h"
#include "kit/PathLength.h"
#include "kit/Refusals.h"
#include "pathtext/PathText.h"
#include "setup/ArchiveEntries.h"
#include "winlib/IniFile.h"
#include "winlib/Path.h"
#include "winlib/Wide.h"

namespace {

// A plain char pointer: joining it to a literal needs std::string around one of them first.
const char* kNothingInstalled = "Nothing was installed: ";

}  // namespace

std::string KitPathRefusal(const TSetupSettings& settings) {
  const std::string& source = settings.SourceDir;
  // Setup.Cfg first: when it cannot be read, every setting is empty and names nothing else.
  std::vector<std::string> paths{source + kit::kSetupCfg, settings.ZipFile};
  for (const std::string* name : {&settings.DontReplace, &settings.DontReplace2, &settings.RegFile, &settings.ReadMe}) {
    // An unset name is left out, since Source alone would be judged in its place. ZipFile above
    // already holds its full path.
    if (!name->empty()) paths.push_back(source + *name);
  }
  paths.push_back(source + kit::kInstalledSetupCfg);
  paths.push_back(source + kit::kUnzDll);
  for (const std::string& path : paths) {
    if (std::string tooLong = kit::PathTooLong(path); !tooLong.empty()) {
      return std::string(kNothingInstalled) + tooLong + ".";
    }
  }
  return {};
}

std::string KitFileRefusal(const TSetupSettings& settings) {
  for (const auto& [key, value] : {std::pair{kit::kRegFileKey, &settings.RegFile},
                                   std::pair{kit::kReadMeKey, &settings.ReadMe}}) {
    if (value->empty()) continue;
    if (const char* problem = kit::KitFileNameProblem(*value)) {
      return kNothingInstalled + kit::KitFileNameRefused(key, *value, problem) + ".";
    }
  }
  return {};
}

// Judges the passes by their settings alone; what stands on disk under those folder names is
// judged when a pass is due (RunDataPassWhenDue).
std::string DataPassRefusal(const TSetupSettings& settings) {
  for (const kit::DataPass& pass :
       {kit::DontReplacePass(settings.DontReplace), kit::DontReplace2Pass(settings.DontReplace2)}) {
    if (std::string refusal = pass.Refusal(); !refusal.empty()) {
      return kNothingInstalled + refusal + ".";
    }
  }
  return {};
}

// Goes from the path's text to the disk: its form, its length with the uninstaller's name added,
// its drive or share, and last the folders in Kept, so each check can rely on those before it.
std::string InstallFolderRefusal(const std::string& installDir, const guards::ProtectedSet& kept) {
  if (const char* problem = kit::FolderPathProblem(installDir)) {
    return kNothingInstalled + kit::InstallFolderCannotBeMade(installDir, problem) + ".";
  }
  // The uninstall entry starts the uninstaller by this path, and the uninstaller reads its
  // configuration beside itself through the ANSI calls.
  if (std::string tooLong = kit::PathTooLong(installDir + kit::kUninstallExe); !tooLong.empty()) {
    return std::string(kNothingInstalled) + "the install folder " + installDir + " cannot hold its files: " +
           tooLong + ".";
  }
  // A folder on a drive or share that is not there could not be made, and making its
  // parents first would leave some of them behind on another try.
  const std::string root(pathtext::RootOf(installDir));
  if (!winlib::DirectoryExists(root)) {
    const std::string missing = (pathtext::IsUncForm(root) ? "the share " : "the drive ") + root;
    return kNothingInstalled +
           kit::InstallFolderCannotBeMade(installDir, missing + " does not exist") + ".";
  }
  guards::FolderVerdict verdict = guards::FolderToInstall(winlib::ToWide(installDir), kept);
  if (verdict.allowed()) return {};
  return std::string(kNothingInstalled) + "the install folder " + installDir +
         " cannot be the application's own: " + verdict.refusal + ".";
}

std::string UninstallerRefusal(const std::string& zipFile) {
  // No answer from the archive counts as yes: only an archive known to lack the uninstaller is
  // refused here, and one that cannot be read is left to the extraction pass.
  if (HoldsUninstallerAtTop(zipFile).value_or(true)) return {};
  return kNothingInstalled + kit::NoUninstallerAtTop(zipFile) +
         ", so the uninstall entry would start nothing and the application could not be taken off "
         "again.";
}

std::string IconTargetRefusal(const std::string& config, const std::string& installDir) {
  const winlib::TIniFile profile(config);
  const std::wstring wideInstallDir = winlib::ToWide(installDir);
  for (const std::string& line : profile.ReadSectionValues(kit::kIconsSection)) {
    // The part before the separator is the target, taken relative to the install folder. A section
    // without entries refuses nothing.
    const std::string target = kit::SplitEntry(line).first;
    if (guards::IconTargetPath(wideInstallDir, winlib::ToWide(target))) continue;
    // IconTargetPath has already refused the target; this only finds the wording. Null means the
    // text of the path is in order, so the reason lies in what is on disk.
    const char* problem = kit::RelativePathProblem(target);
    const std::string reason =
        problem ? problem : "a folder on the way to it, or the file itself, is a link or a folder";
    return kNothingInstalled + kit::IconTargetRefused(target, reason) + ".";
  }
  return {};
}
