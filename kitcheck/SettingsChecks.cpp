// The checks of Setup.Cfg itself: its sections, the keys of [Settings], [UnRegistry] and [Icons].

#include "kitcheck/Checker.h"

#include <algorithm>
#include <iterator>

#include "kit/ConfigKeys.h"
#include "kit/InstallNames.h"
#include "kit/KitFiles.h"
#include "kit/NameRules.h"
#include "kit/ProfileLimits.h"
#include "kitcheck/AnsiText.h"
#include "kitcheck/NearName.h"
#include "kitcheck/Plan.h"
#include "pathtext/PathText.h"
#include "unzip/EntryName.h"

namespace kitcheck::checker {

namespace {

using kit::kIconsSection;
using kit::kSettingsSection;
using kit::kUnRegistrySection;

// The keys of [Settings] that Setup or the uninstaller reads.
const std::set<std::string_view> kSettingsKeys(std::begin(kit::kSettingsKeys),
                                               std::end(kit::kSettingsKeys));
const std::set<std::string_view> kUnRegistryKeys{kit::kRootKeyKey, kit::kOpenKeyKey,
                                                 kit::kKeyValueKey};

// The keys of a section other than [Icons] that Setup or the uninstaller reads.
const std::set<std::string_view>& ReadKeys(std::string_view section) {
  return section == kSettingsSection ? kSettingsKeys : kUnRegistryKeys;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool KnownName(const std::set<std::string_view>& names, const std::string& name) {
  for (std::string_view known : names) {
    if (SameProfileName(known, name)) return true;
  }
  return false;
}

}  // namespace

bool Checker::LoadConfig() {
  std::optional<KitFile> file = FindKitFile(kit::kSetupCfg);
  if (!file) {
    Add(Severity::Error, kit::kSetupCfg, "", "",
        "not in the kit folder; Setup reads every setting as empty and installs nothing");
    return false;
  }
  std::string error;
  std::optional<std::string> bytes = kit_.Read(*file, &error);
  if (!bytes) {
    Add(Severity::Error, kit::kSetupCfg, "", "",
        "cannot be read (" + error + "); Setup reads every setting as empty and installs nothing");
    return false;
  }
  config_ = ProfileFile::Parse(*bytes);
  if (bytes->starts_with(kUtf8Mark))
    asAnsi_ = ProfileFile::Parse(std::string_view(*bytes).substr(kUtf8Mark.size()));
  return true;
}

// The profile functions read the file's bytes in the ANSI code page. A file saved as UTF-8
// reads the same wherever it holds only ASCII; where it holds more, every letter beyond ASCII
// is two to four characters of the code page, and a byte-order mark is three of them at the
// start of the first line.
void Checker::CheckEncoding() {
  if (asAnsi_) {
    const ProfileSection* header = nullptr;
    for (const ProfileSection& section : asAnsi_->Sections()) {
      if (section.line == 1) header = &section;
    }
    const std::string mark =
        "saved as UTF-8 with a byte-order mark, which Setup reads in the ANSI code page as the text " +
        Quoted(std::string(kUtf8Mark));
    if (header != nullptr) {
      Setting(
          Severity::Error, "", "",
          mark + " before the header on line 1, so [" + Cp1252ToUtf8(header->name) +
              "] there is no section header and its lines belong to no section; save the file in the "
              "ANSI code page",
          1);
    } else {
      Setting(Severity::Warning, "", "",
              mark + " at the start of line 1; save the file in the ANSI code page", 1);
    }
  }
  CheckUtf8Lines(asAnsi_ ? *asAnsi_ : config_);
}

// Each line that Setup or the uninstaller reads whose value, or [Icons] target, is UTF-8 text
// beyond ASCII.
void Checker::CheckUtf8Lines(const ProfileFile& asAnsi) {
  auto isUtf8 = [](const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) &&
           unzip::IsValidUtf8(text);
  };
  auto reads = [](const std::string& utf8) { return "\"" + utf8 + "\""; };
  for (const char* name : {kSettingsSection, kIconsSection, kUnRegistrySection}) {
    const ProfileSection* section = asAnsi.FindSection(name);
    if (section == nullptr) continue;
    const bool icons = std::string_view(name) == kIconsSection;
    for (const ProfileKey& key : section->keys) {
      if (!key.value || asAnsi.FindKey(name, key.name) != &key) continue;
      if (!icons && !KnownName(ReadKeys(name), key.name)) continue;
      const bool value = isUtf8(*key.value);
      if (!value && !(icons && isUtf8(key.name))) continue;
      const std::string& text = value ? *key.value : key.name;
      Setting(Severity::Warning, name, Cp1252ToUtf8(key.name),
              std::string(value ? "the value" : "the target") + " is UTF-8 text, " + reads(text) +
                  ", which Setup reads in the ANSI code page as " + Quoted(text) +
                  "; save the file in the ANSI code page",
              key.line);
    }
  }
}

void Checker::CheckSections() {
  std::set<std::string> seen;
  for (const ProfileSection& section : config_.Sections()) {
    bool listed = false;
    int firstListed = 0;
    for (const ProfileKey& key : section.keys) {
      if (key.value && firstListed == 0) firstListed = key.line;
      listed = listed || key.value.has_value();
    }
    if (section.line == 0) {
      if (listed) {
        Setting(Severity::Warning, "", "",
                "lines before the first section header are not read by Setup or the uninstaller",
                firstListed);
      }
      continue;
    }
    const char* known = nullptr;
    for (const char* name : {kSettingsSection, kIconsSection, kUnRegistrySection}) {
      if (SameProfileName(name, section.name)) known = name;
    }
    if (known == nullptr) {
      std::optional<std::string> near =
          NearName(section.name,
                   std::vector<std::string>{kSettingsSection, kIconsSection, kUnRegistrySection});
      Setting(Severity::Warning, "", "",
              "not a section that Setup or the uninstaller reads" +
                  (near ? "; did you mean [" + *near + "]?" : std::string()),
              section.line);
      report_.findings.back().section = Cp1252ToUtf8(section.name);
    } else if (!seen.insert(known).second) {
      Setting(Severity::Warning, known, "",
              "appears again; only the first one is read, so the lines of this one are ignored",
              section.line);
    }
  }
  for (const char* name : {kSettingsSection, kIconsSection, kUnRegistrySection})
    CheckCutValues(name);
}

void Checker::CheckCutValues(const char* section) {
  const ProfileSection* found = config_.FindSection(section);
  if (found == nullptr) return;
  std::set<std::string> reported;
  for (const ProfileKey& key : found->keys) {
    std::optional<std::string> full = config_.FullValue(section, key.name);
    if (!full || full->size() <= kit::kLongestProfileValue ||
        !reported.insert(FoldUtf8(key.name)).second)
      continue;
    Setting(Severity::Warning, section, Cp1252ToUtf8(key.name),
            "the value has " + std::to_string(full->size()) + " characters; only the first " +
                std::to_string(kit::kLongestProfileValue) + " are read",
            key.line);
  }
}

void Checker::CheckSettings() {
  if (const ProfileSection* settings = config_.FindSection(kSettingsSection)) {
    for (const ProfileKey& key : settings->keys) {
      if (!key.value || key.name.empty() || key.name.front() == ';') continue;
      if (!KnownName(kSettingsKeys, key.name)) {
        std::optional<std::string> near = NearName(key.name, kSettingsKeys);
        Setting(Severity::Warning, kSettingsSection, Cp1252ToUtf8(key.name),
                "not a setting that Setup or the uninstaller reads" +
                    (near ? "; did you mean " + *near + "?" : std::string()),
                key.line);
      }
    }
  }
  std::string appName = Read(kSettingsSection, kit::kAppNameKey);
  if (const char* problem = kit::AppNameProblem(appName)) {
    Setting(Severity::Error, kSettingsSection, kit::kAppNameKey,
            (appName.empty() ? std::string("the name") : Quoted(appName)) + " " + problem +
                "; Setup refuses it before installing, and the uninstaller would too");
  } else if (const char* kept = kit::ShellKeptGroup(appName)) {
    Setting(Severity::Error, kSettingsSection, kit::kAppNameKey,
            Quoted(appName) + " names the folder " + kept +
                " that Windows keeps in the Start-menu Programs folder; Setup refuses it before "
                "installing");
  }
  if (Read(kSettingsSection, kit::kVersionKey).empty()) {
    Setting(Severity::Warning, kSettingsSection, kit::kVersionKey,
            "empty; the splash window shows no version");
  }
  CheckInstallPath(Read(kSettingsSection, kit::kInstallPathKey));
  for (const char* key : {kit::kRegFileKey, kit::kReadMeKey}) {
    std::string name = Read(kSettingsSection, key);
    if (name.empty()) continue;
    if (const char* problem = kit::KitFileNameProblem(name)) {
      Setting(Severity::Error, kSettingsSection, key,
              Quoted(name) + " " + problem +
                  ", so it is not the name of a file in the kit folder; " + kRefusedAtOk);
    } else if (!FindKitFile(name)) {
      Setting(Severity::Warning, kSettingsSection, key, Quoted(name) + " is not in the kit folder");
    }
  }
}

void Checker::CheckInstallPath(const std::string& path) {
  if (path.empty()) {
    Setting(
        Severity::Warning, kSettingsSection, kit::kInstallPathKey,
        "empty; Setup proposes the program-files folder itself, which it refuses as the install "
        "folder when OK is pressed, so the user must type another");
    return;
  }
  bool absolute = pathtext::IsSeparator(path.front()) || pathtext::HasDrive(path);
  if (absolute) {
    Setting(
        Severity::Warning, kSettingsSection, kit::kInstallPathKey,
        Quoted(path) +
            " is not relative; it is put after the program-files folder and \"\\\", so Setup proposes " +
            Quoted(kit::ProposedInstallFolder(workstation_.programFilesDir, path)));
    return;
  }
  for (const std::string& part : PathParts(path)) {
    if (part == "..") {
      Setting(Severity::Warning, kSettingsSection, kit::kInstallPathKey,
              Quoted(path) + " climbs with \"..\" out of the program-files folder");
      return;
    }
  }
}

void Checker::CheckUnRegistry() {
  std::string root = Read(kUnRegistrySection, kit::kRootKeyKey);
  if (root.empty()) return;
  if (!IsUninstallerRootKey(root)) {
    const char* meant = nullptr;
    for (const char* name : {kit::kCurrentUserRoot, kit::kLocalMachineRoot}) {
      if (pathtext::AsciiLowered(root) == pathtext::AsciiLowered(name)) meant = name;
    }
    if (meant != nullptr) {
      // The uninstaller takes only the two names as written; any other text names no root,
      // and it leaves the value without a word and goes on with the rest.
      Setting(Severity::Error, kUnRegistrySection, kit::kRootKeyKey,
              Quoted(root) + " is " + meant +
                  " in other letter case, which the uninstaller does not take: it "
                  "deletes no registry value, says nothing of it, and goes on; write \"" +
                  meant + "\"");
    } else {
      Setting(
          Severity::Error, kUnRegistrySection, kit::kRootKeyKey,
          Quoted(root) +
              " is neither \"HKEY_CURRENT_USER\" nor \"HKEY_LOCAL_MACHINE\" (letter case counts)");
    }
    return;
  }
  if (Read(kUnRegistrySection, kit::kOpenKeyKey).empty()) {
    Setting(Severity::Warning, kUnRegistrySection, kit::kOpenKeyKey,
            "empty; the uninstaller deletes the value from " + root + " itself");
  }
  if (Read(kUnRegistrySection, kit::kKeyValueKey).empty()) {
    Setting(Severity::Warning, kUnRegistrySection, kit::kKeyValueKey,
            "empty; the uninstaller deletes the key's unnamed default value");
  }
}

void Checker::CheckIconsPastBlock() {
  // Names past the block are one cause, however many: one finding, with the first few.
  constexpr size_t kShownNames = 3;
  const ProfileFile::LeftOut leftOut = config_.NamesLeftOut(kIconsSection, kShownNames);
  if (!leftOut.first.empty()) {
    const ProfileKey* first = config_.FindKey(kIconsSection, leftOut.first.front());
    const int line = first ? first->line : 0;
    std::string past = "past the ";
    past += std::to_string(kit::kProfileNameBlock);
    past += " bytes of key names that are read; no shortcut is made";
    if (leftOut.count == 1) {
      Setting(Severity::Warning, kIconsSection, Cp1252ToUtf8(leftOut.first.front()), past, line);
    } else {
      std::string names;
      for (const std::string& name : leftOut.first)
        names += (names.empty() ? "" : ", ") + Cp1252ToUtf8(name);
      if (leftOut.count > leftOut.first.size()) {
        names += " and " + std::to_string(leftOut.count - leftOut.first.size()) + " more";
      }
      Setting(Severity::Warning, kIconsSection, "",
              std::to_string(leftOut.count) + " names " + past + " for them: " + names, line);
    }
  }
}

void Checker::CheckIcons() {
  CheckIconsPastBlock();
  std::vector<std::string> names = config_.ReadSection(kIconsSection);
  auto fold = [](std::string name) {
    for (char& c : name) c = static_cast<char>(FoldCase(static_cast<unsigned char>(c)));
    return name;
  };
  // The lines of each listed name, by the names' folded letters, which SameName compares: a
  // repeat is reported on its own line.
  std::map<std::string, std::vector<int>> lines;
  for (const std::string& name : names) lines[fold(name)];
  if (const ProfileSection* section = config_.FindSection(kIconsSection)) {
    for (const ProfileKey& key : section->keys) {
      if (!key.value || key.name.empty() || key.name.front() == ';') continue;
      auto found = lines.find(fold(key.name));
      if (found != lines.end()) found->second.push_back(key.line);
    }
  }
  std::map<std::string, size_t> seen;  // how often each folded name came so far
  for (const std::string& name : names) {
    const std::string folded = fold(name);
    const size_t occurrence = seen[folded]++;
    const std::vector<int>& at = lines[folded];
    const int line = occurrence < at.size() ? at[occurrence] : 0;
    if (occurrence > 0) {
      Setting(Severity::Warning, kIconsSection, Cp1252ToUtf8(name),
              "repeated; only its first line counts", line);
      continue;
    }
    std::string shortcut = config_.ReadString(kIconsSection, name);
    if (shortcut.empty()) {
      Setting(
          Severity::Warning, kIconsSection, Cp1252ToUtf8(name),
          "no shortcut name after \"=\"; no shortcut is made and the uninstaller keeps the file",
          line);
      continue;
    }
    // The uninstaller would not delete such a target, so Setup makes no shortcut to it.
    if (const char* problem = kit::RelativePathProblem(name)) {
      Setting(Severity::Error, kIconsSection, Cp1252ToUtf8(name),
              std::string("the target is not a file inside the install folder: ") + problem + "; " +
                  kRefusedAtOk + kUnlessNetwork,
              line);
      continue;
    }
    if (const char* problem = kit::ShortcutNameProblem(shortcut)) {
      Setting(Severity::Warning, kIconsSection, Cp1252ToUtf8(name),
              "the shortcut name " + Quoted(shortcut) + " " + problem +
                  "; the shortcut cannot be saved",
              line);
    }
    if (main_.usable && !HasFile(main_, Cp1252ToUtf8(name))) {
      std::optional<std::string> near = NearFile(Cp1252ToUtf8(name));
      Setting(
          Severity::Warning, kIconsSection, Cp1252ToUtf8(name),
          "not a file in " + mainName_ + (near ? "; did you mean " + *near + "?" : std::string()),
          line);
    }
  }
}

}  // namespace kitcheck::checker
