#pragma once
// What a kit will do on a workstation, worked out from Setup.Cfg and the archives by the rules
// Setup and the uninstaller follow: the install folder proposed, each extraction pass, the
// shortcuts, the uninstall entry, the registry value the uninstaller deletes and the read-me.
// As text for a person and as JSON for a script.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/InstallNames.h"
#include "kitcheck/KitFolder.h"
#include "kitcheck/Report.h"
#include "kitcheck/Workstation.h"

namespace kitcheck {

struct PlannedPass {
  int number = 0;
  std::string archive;  // as Setup.Cfg names it
  std::string into;     // the folder the entries are written below
  std::string tested;   // the folder whose presence skips the pass; empty: it always runs
  bool replaces = true;  // replaces existing files; else only with newer entries
  bool readable = false;
  uint64_t files = 0;   // the file entries, and their sizes as the archive declares them
  uint64_t bytes = 0;
  bool uninstaller = false;  // Uninstall.Exe at the top, where Setup looks for it in the main archive
};

struct PlannedShortcut {
  std::string name;  // as [Icons] gives it
  std::string file;  // the .lnk; empty when it is not saved
  std::string target;
  std::string workingFolder;
  // Why Setup saves no shortcut of this Name (ShortcutNameProblem), as a clause; empty when
  // it is saved.
  std::string notSaved;
};

struct Plan {
  Workstation workstation;
  std::string appName;  // ANSI, as Setup forms them, as are all the texts here
  std::string version;
  std::string proposedFolder;  // the install-folder box's first text
  std::string installDir;      // what OK on that text installs into, ending with "\"
  std::vector<std::pair<std::string, std::string>> copies;  // kit file, copy in the install folder
  std::vector<PlannedPass> passes;
  std::string groupFolder;  // empty when the Programs folder is unknown: no shortcuts
  std::vector<PlannedShortcut> shortcuts;
  std::string uninstallKey;  // below HKEY_LOCAL_MACHINE
  std::vector<kit::UninstallEntryValue> uninstallValues;  // as Setup writes them
  // The key (root included) and the value that the uninstaller deletes; none when RootKey names
  // neither root it accepts. An empty value name is the key's default value.
  std::optional<std::pair<std::string, std::string>> deletedValue;
  std::string readMe;  // in the kit folder; empty when none is opened
  // Why Setup refuses the kit when OK is pressed on the proposed folder, before anything is
  // written: the first refusal in Setup's order, as a clause; empty when it installs. Then
  // nothing above is made. NetworkRefusal is the one that holds when Setup is started with
  // "network", which judges neither AppName, the uninstaller nor the [Icons] targets, as it
  // makes no shortcuts and no uninstall entry; empty when it installs the files then.
  std::string refusal;
  std::string networkRefusal;
};

// RootKey names one of the two roots the uninstaller takes, letter case included.
bool IsUninstallerRootKey(const std::string& name);

// The plan when Setup.Cfg can be read, else none.
std::optional<Plan> PlanKit(KitFolder& kit, const Workstation& workstation);

// Both end with what the check of the same kit found, which the plan does not show.
std::string FormatPlanText(const Plan& plan, const Report& check);
std::string FormatPlanJson(const Plan& plan, const Report& check);

}  // namespace kitcheck
