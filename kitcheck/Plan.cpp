#include "kitcheck/Plan.h"

#include "kit/ConfigKeys.h"
#include "kit/DataPasses.h"
#include "kit/InstallNames.h"
#include "kit/KitFiles.h"
#include "kit/MainArchive.h"
#include "kit/NameRules.h"
#include "kit/Refusals.h"
#include "kitcheck/AnsiText.h"
#include "kitcheck/ArchiveFiles.h"
#include "kitcheck/ProfileFile.h"
#include "kitcheck/Report.h"
#include "unzip/ZipReader.h"

namespace kitcheck {
namespace {

// The file entries and their declared sizes; unreadable leaves the pass without counts.
void CountArchive(KitFolder& kit, PlannedPass& pass) {
  std::optional<KitFile> file = kit.FindFile(pass.archive);
  if (!file) return;
  std::string error;
  std::unique_ptr<unzip::ArchiveFile> archive = kit.Engine().OpenArchive(file->enginePath, &error);
  if (!archive) return;
  unzip::ArchiveIndex index = unzip::ReadArchiveIndex(*archive);
  if (index.error != unzip::ArchiveError::None) return;
  pass.readable = true;
  for (const unzip::Entry& entry : index.entries) {
    if (!WritesFile(entry)) continue;
    ++pass.files;
    pass.bytes += entry.size;
    pass.uninstaller = pass.uninstaller || kit::IsTopUninstaller(entry.name);
  }
}

std::string Quoted(const std::string& ansi) { return "\"" + ansi + "\""; }

// Setup's refusals at OK in its order, each as the clause the plan shows: Network tells
// whether those that only the shell step needs are judged too.
std::string RefusalOf(const Plan& plan, const ProfileFile& config, bool network) {
  auto setting = [&](const char* key) { return config.ReadString(kit::kSettingsSection, key); };
  if (!network) {
    if (const char* problem = kit::AppNameProblem(plan.appName)) {
      return "the application name " + Quoted(plan.appName) + " " + problem;
    }
    if (const char* kept = kit::ShellKeptGroup(plan.appName)) {
      return "the Start-menu folder would be " + std::string(kept) + ", which Windows keeps";
    }
  }
  for (const char* key : {kit::kRegFileKey, kit::kReadMeKey}) {
    std::string name = setting(key);
    if (const char* problem = name.empty() ? nullptr : kit::KitFileNameProblem(name)) {
      return kit::KitFileNameRefused(key, name, problem);
    }
  }
  for (const kit::DataPass& pass : {kit::DontReplacePass(setting(kit::kDontReplaceKey)),
                                    kit::DontReplace2Pass(setting(kit::kDontReplace2Key))}) {
    if (std::string refusal = pass.Refusal(); !refusal.empty()) return refusal;
  }
  if (const char* problem = kit::FolderPathProblem(plan.installDir)) {
    return kit::InstallFolderCannotBeMade(plan.installDir, problem);
  }
  if (setting(kit::kInstallPathKey).empty()) {
    return "the install folder " + plan.installDir + " is the program-files folder, which Windows keeps";
  }
  if (network) return {};
  if (plan.passes.front().readable && !plan.passes.front().uninstaller) {
    return kit::NoUninstallerAtTop(plan.passes.front().archive);
  }
  for (const std::string& line : config.ReadSectionValues(kit::kIconsSection)) {
    const std::string target = kit::SplitEntry(line).first;
    if (const char* problem = kit::RelativePathProblem(target)) {
      return kit::IconTargetRefused(target, problem);
    }
  }
  return {};
}

// Why Setup saves no shortcut called Name, whose ShortcutNameProblem is Problem.
std::string NotSaved(const std::string& name, const char* problem) {
  const std::string named = "the name " + Quoted(name) + " ";
  if (name.find_first_of("\\/") == std::string::npos) return named + problem;
  if (const char* out = kit::RelativePathProblem(name))
    return named + "does not stay in the program group: " + out;
  return named + "names a subfolder of the program group, which Setup does not make";
}

std::string Plural(uint64_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// The uninstall entry as Setup makes it of this kit, its size the files of every pass.
kit::UninstallEntryFacts PlannedEntry(const Plan& plan, const ProfileFile& config) {
  kit::UninstallEntryFacts facts;
  facts.appName = plan.appName;
  facts.installDir = plan.installDir;
  facts.version = plan.version;
  facts.publisher = config.ReadString(kit::kSettingsSection, kit::kPublisherKey);
  std::vector<std::string> icons = config.ReadSectionValues(kit::kIconsSection);
  if (!icons.empty()) facts.firstIconTarget = kit::SplitEntry(icons.front()).first;
  uint64_t bytes = 0;
  for (const PlannedPass& pass : plan.passes) bytes += pass.bytes;
  facts.bytesWritten = bytes;
  return facts;
}

// The copies into the install folder and the extraction passes, each with its archive's
// files and bytes.
void PlanFiles(KitFolder& kit, const ProfileFile& config, Plan& plan) {
  auto setting = [&](const char* key) { return config.ReadString(kit::kSettingsSection, key); };
  const std::string& dir = plan.installDir;
  plan.copies.emplace_back(kit::kSetupCfg, dir + kit::kInstalledSetupCfg);
  if (std::string regFile = setting(kit::kRegFileKey); !regFile.empty()) {
    plan.copies.emplace_back(regFile, dir + regFile);
  }

  PlannedPass main;
  main.number = kit::kMainPass;
  main.archive = setting(kit::kZipNameKey);
  main.into = dir;
  plan.passes.push_back(main);
  for (const kit::DataPass& pass : {kit::DontReplacePass(setting(kit::kDontReplaceKey)),
                                    kit::DontReplace2Pass(setting(kit::kDontReplace2Key))}) {
    if (!pass.archive.empty()) {
      PlannedPass planned;
      planned.number = pass.number;
      planned.archive = pass.archive;
      planned.into = dir + pass.filled;
      planned.tested = dir + pass.tested;
      planned.replaces = false;
      plan.passes.push_back(planned);
    }
  }
  for (PlannedPass& pass : plan.passes) CountArchive(kit, pass);
}

// The program group with its shortcuts and the uninstall entry, after the passes, whose bytes
// the entry's size counts. The shell step makes nothing for an AppName the uninstaller could
// not remove again.
void PlanShellEntries(const ProfileFile& config, Plan& plan) {
  if (kit::AppNameProblem(plan.appName) != nullptr) return;
  const std::string& programs = plan.workstation.programsFolder;
  if (!programs.empty()) {
    plan.groupFolder = kit::ProgramGroupIn(programs, plan.appName);
    for (const std::string& line : config.ReadSectionValues(kit::kIconsSection)) {
      const auto [target, name] = kit::SplitEntry(line);
      std::string targetPath = kit::ShortcutTarget(plan.installDir, target);
      PlannedShortcut shortcut{name,
                               kit::ShortcutFile(plan.groupFolder, name),
                               targetPath,
                               kit::ExtractFilePath(targetPath),
                               {}};
      if (const char* problem = kit::ShortcutNameProblem(name)) {
        shortcut.file.clear();
        shortcut.notSaved = NotSaved(name, problem);
      }
      plan.shortcuts.push_back(shortcut);
    }
  }
  plan.uninstallKey = kit::UninstallEntryKeyFor(plan.appName);
  plan.uninstallValues = kit::UninstallEntryValues(PlannedEntry(plan, config));
}

// The key (root included) and the value of [UnRegistry], when RootKey names a root the
// uninstaller takes.
void PlanDeletedValue(const ProfileFile& config, Plan& plan) {
  std::string root = config.ReadString(kit::kUnRegistrySection, kit::kRootKeyKey);
  if (!IsUninstallerRootKey(root)) return;
  std::string key = config.ReadString(kit::kUnRegistrySection, kit::kOpenKeyKey);
  plan.deletedValue.emplace(key.empty() ? root : root + "\\" + key,
                            config.ReadString(kit::kUnRegistrySection, kit::kKeyValueKey));
}

}  // namespace

std::optional<Plan> PlanKit(KitFolder& kit, const Workstation& workstation) {
  std::optional<KitFile> configFile = kit.FindFile(kit::kSetupCfg);
  std::string error;
  std::optional<std::string> bytes = configFile ? kit.Read(*configFile, &error) : std::nullopt;
  if (!bytes) return std::nullopt;
  const ProfileFile config = ProfileFile::Parse(*bytes);
  auto setting = [&](const char* key) { return config.ReadString(kit::kSettingsSection, key); };

  Plan plan;
  plan.workstation = workstation;
  plan.appName = setting(kit::kAppNameKey);
  plan.version = setting(kit::kVersionKey);
  plan.proposedFolder =
      kit::ProposedInstallFolder(workstation.programFilesDir, setting(kit::kInstallPathKey));
  plan.installDir = kit::InstallDirFor(plan.proposedFolder);
  PlanFiles(kit, config, plan);
  PlanShellEntries(config, plan);
  PlanDeletedValue(config, plan);
  plan.readMe = setting(kit::kReadMeKey);
  plan.refusal = RefusalOf(plan, config, false);
  plan.networkRefusal = RefusalOf(plan, config, true);
  return plan;
}

bool IsUninstallerRootKey(const std::string& name) {
  return name == kit::kCurrentUserRoot || name == kit::kLocalMachineRoot;
}

namespace {

std::string Utf8(const std::string& ansi) { return Cp1252ToUtf8(ansi); }

// The copies and the passes, which "network" makes as well.
std::string FilesText(const Plan& p) {
  auto u = Utf8;
  std::string text;
  for (const auto& [from, to] : p.copies) text += "copied: " + u(from) + " to " + u(to) + "\n";
  for (const PlannedPass& pass : p.passes) {
    text += "pass " + std::to_string(pass.number) + ": " + u(pass.archive) + " into " + u(pass.into);
    text += pass.tested.empty() ? ", always" : ", when " + u(pass.tested) + " is not there";
    text += pass.replaces ? ", replacing files" : ", replacing older files only";
    text += pass.readable ? ": " + Plural(pass.files, "file") + ", " + Plural(pass.bytes, "byte")
                          : ": the archive cannot be read";
    text += "\n";
  }
  return text;
}

// The program group, its shortcuts and the uninstall entry.
std::string ShellText(const Plan& p) {
  auto u = Utf8;
  const char* notNetwork = " (not when Setup is started with \"network\")";
  std::string text;
  if (p.groupFolder.empty()) {
    text += "shortcuts: none, the registry names no Start-menu Programs folder\n";
  } else {
    text += "program group: " + u(p.groupFolder) + notNetwork + "\n";
  }
  for (const PlannedShortcut& s : p.shortcuts) {
    if (!s.notSaved.empty()) {
      text += "shortcut \"" + u(s.name) + "\": not saved, " + u(s.notSaved) + "\n";
      continue;
    }
    text += "shortcut \"" + u(s.name) + "\": " + u(s.target) + ", working folder " + u(s.workingFolder) + "\n";
  }
  text += "uninstall entry: HKEY_LOCAL_MACHINE\\" + u(p.uninstallKey) + notNetwork + "\n";
  for (const kit::UninstallEntryValue& value : p.uninstallValues) {
    text += std::string("  ") + value.name + " = " + u(value.text) + "\n";
  }
  return text;
}

}  // namespace

std::string FormatPlanText(const Plan& p, const Report& check) {
  auto u = Utf8;
  std::string text = u(p.appName) + (p.version.empty() ? "" : " " + u(p.version)) + " on a workstation whose";
  text += " program-files folder is " + u(p.workstation.programFilesDir) +
          (p.workstation.assumed ? " (assumed)" : "") + "\n";
  text += "install folder: " + u(p.proposedFolder) + " (proposed; the user may type another)\n";
  if (p.refusal.empty()) {
    text += FilesText(p) + ShellText(p);
  } else {
    // Setup shows the refusal in a box and writes nothing; the window stays for another folder.
    text += "refused when OK is pressed, before anything is written: " + u(p.refusal) + "\n";
    if (p.networkRefusal.empty()) {
      text += "started with \"network\", Setup installs the files, with no shortcuts and no uninstall entry:\n" +
              FilesText(p);
    } else if (p.networkRefusal != p.refusal) {
      text += "started with \"network\", refused as well: " + u(p.networkRefusal) + "\n";
    }
  }
  if (p.deletedValue) {
    const auto& [key, value] = *p.deletedValue;
    text += "the uninstaller deletes: " + u(key) + ", " +
            (value.empty() ? std::string("the default value") : "value " + u(value)) + "\n";
  } else {
    text += "the uninstaller deletes: no registry value\n";
  }
  text += p.readMe.empty() ? std::string("read-me: none\n")
                           : "read-me: " + u(p.readMe) + " from the kit folder, opened when the installation is complete\n";
  if (check.findings.empty()) return text + "the kit checks without problems\n";
  return text + "the check finds " + Plural(check.Errors(), "error") + ", " + Plural(check.Warnings(), "warning") +
         "; kitcheck without --plan lists them\n";
}

std::string FormatPlanJson(const Plan& p, const Report& check) {
  auto s = [](const std::string& ansi) { return JsonString(Cp1252ToUtf8(ansi)); };
  std::string json = "{\"application\": " + s(p.appName) + ", \"version\": " + s(p.version) +
                     ",\n \"programFilesFolder\": " + s(p.workstation.programFilesDir) +
                     ", \"assumed\": " + (p.workstation.assumed ? "true" : "false") +
                     ",\n \"installFolder\": " + s(p.proposedFolder) + ", \"installDir\": " + s(p.installDir) +
                     ",\n \"copies\": [";
  for (size_t i = 0; i < p.copies.size(); ++i) {
    json += (i ? ", " : "") + std::string("{\"from\": ") + s(p.copies[i].first) + ", \"to\": " + s(p.copies[i].second) + "}";
  }
  json += "],\n \"passes\": [";
  for (size_t i = 0; i < p.passes.size(); ++i) {
    const PlannedPass& pass = p.passes[i];
    json += std::string(i ? ",\n  " : "\n  ") + "{\"pass\": " + std::to_string(pass.number) +
            ", \"archive\": " + s(pass.archive) + ", \"into\": " + s(pass.into) +
            ", \"skippedWhenPresent\": " +
            (pass.tested.empty() ? std::string("null") : s(pass.tested)) +
            ", \"replaces\": " + (pass.replaces ? "\"all\"" : "\"older\"");
    if (pass.readable) {
      json += ", \"files\": " + std::to_string(pass.files) + ", \"bytes\": " + std::to_string(pass.bytes) + "}";
    } else {
      json += ", \"files\": null, \"bytes\": null}";
    }
  }
  json += "],\n \"programGroup\": " + (p.groupFolder.empty() ? std::string("null") : s(p.groupFolder)) +
          ", \"shortcuts\": [";
  for (size_t i = 0; i < p.shortcuts.size(); ++i) {
    const PlannedShortcut& sc = p.shortcuts[i];
    json += std::string(i ? ",\n  " : "\n  ") + "{\"name\": " + s(sc.name) +
            ", \"file\": " + (sc.file.empty() ? std::string("null") : s(sc.file)) +
            ", \"target\": " + s(sc.target) + ", \"workingFolder\": " + s(sc.workingFolder) +
            ", \"notSaved\": " + (sc.notSaved.empty() ? std::string("null") : s(sc.notSaved)) + "}";
  }
  json += "],\n \"uninstallEntry\": ";
  if (p.uninstallKey.empty()) {
    json += "null";
  } else {
    json += "{\"key\": " + s("HKEY_LOCAL_MACHINE\\" + p.uninstallKey) + ", \"values\": {";
    for (size_t i = 0; i < p.uninstallValues.size(); ++i) {
      const kit::UninstallEntryValue& value = p.uninstallValues[i];
      json += (i ? ", " : "") + s(value.name) + ": " + (value.number ? value.text : s(value.text));
    }
    json += "}}";
  }
  json += ",\n \"deletedValue\": ";
  json += p.deletedValue ? "{\"key\": " + s(p.deletedValue->first) + ", \"value\": " + s(p.deletedValue->second) + "}"
                         : std::string("null");
  json += ",\n \"readMe\": " + (p.readMe.empty() ? std::string("null") : s(p.readMe));
  json += ",\n \"refused\": " + (p.refusal.empty() ? std::string("null") : s(p.refusal)) +
          ", \"refusedWithNetwork\": " + (p.networkRefusal.empty() ? std::string("null") : s(p.networkRefusal));
  json += ",\n \"errors\": " + std::to_string(check.Errors()) + ", \"warnings\": " + std::to_string(check.Warnings()) + "}\n";
  return json;
}

}  // namespace kitcheck
