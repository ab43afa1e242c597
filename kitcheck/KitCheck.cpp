#include "kitcheck/KitCheck.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iterator>
#include <map>
#include <optional>
#include <ranges>
#include <set>
#include <string_view>

#include "kitcheck/AnsiText.h"
#include "kitcheck/ArchiveFiles.h"
#include "kitcheck/DiscardingFileSystem.h"
#include "kitcheck/PeImage.h"
#include "kitcheck/Plan.h"
#include "kitcheck/ProfileFile.h"
#include "kit/ConfigKeys.h"
#include "kit/DataPasses.h"
#include "kit/InstallNames.h"
#include "kit/KitFiles.h"
#include "kit/MainArchive.h"
#include "kit/NameRules.h"
#include "pathtext/PathText.h"
#include "unzip/EntryName.h"
#include "unzip/Extract.h"
#include "unzip/UnzDll.h"
#include "unzip/ZipReader.h"

namespace kitcheck {
namespace {

using kit::kIconsSection;
using kit::kSettingsSection;
using kit::kUnRegistrySection;
constexpr size_t kValueLimit = 1023;

// What Setup does with a kit it refuses when OK is pressed; "network" makes no shortcuts and
// no uninstall entry, so what only those need is not judged then.
constexpr char kRefusedAtOk[] = "Setup refuses the kit when OK is pressed";
constexpr char kUnlessNetwork[] = " (unless started with \"network\")";

// The keys of [Settings] that Setup or the uninstaller reads.
const std::set<std::string_view> kSettingsKeys(std::begin(kit::kSettingsKeys), std::end(kit::kSettingsKeys));

std::string Quoted(const std::string& ansi) {
  std::string text = "\"";
  text += Cp1252ToUtf8(ansi);
  text += '"';
  return text;
}

bool KnownName(const std::set<std::string_view>& names, const std::string& name) {
  for (std::string_view known : names) {
    if (SameProfileName(known, name)) return true;
  }
  return false;
}

// ASCII letter case only: entry names are UTF-8, the settings' text was turned into UTF-8.
std::string FoldUtf8(std::string_view text) { return pathtext::AsciiLowered(text); }

// A path below the install folder, in the form used to compare it with entries: UTF-8,
// folders joined with "/", letter case folded, each name as Windows reads it ("Bin.\x" is
// "Bin\x", a "." part is the folder it stands in).
std::string InstallPathKey(const std::string& utf8) {
  std::string key;
  for (const std::string& part : PathParts(utf8)) {
    std::string_view name = NameAsWindowsReadsIt(part);
    if (name.empty() || name == ".") continue;
    if (!key.empty()) key += '/';
    key += name;
  }
  return FoldUtf8(key);
}

// The number of single-character edits between two names, letter case of A-Z aside, or
// `limit` when it is `limit` or more. Only the cells of the table within `limit` of its
// diagonal can stay under it, so a comparison costs the length of the shorter name, not the
// product of both: a kit may ask for thousands of names against an archive's every file.
// `row` is room the caller keeps from one comparison to the next.
size_t EditDistance(std::string_view a, std::string_view b, size_t limit, std::vector<size_t>& row) {
  const size_t n = a.size(), m = b.size();
  if ((n > m ? n - m : m - n) >= limit) return limit;
  row.assign(m + 1, limit);  // cells never reached stay at the limit
  for (size_t j = 0; j <= m && j < limit; ++j) row[j] = j;
  for (size_t i = 1; i <= n; ++i) {
    const size_t from = i >= limit ? i - limit + 1 : 1;
    const size_t to = std::min(m, i + limit - 1);
    size_t diagonal = row[from - 1];
    row[from - 1] = from == 1 ? std::min(i, limit) : limit;
    size_t least = row[from - 1];
    for (size_t j = from; j <= to; ++j) {
      const size_t above = row[j];
      const size_t change =
          diagonal + (pathtext::AsciiLower(a[i - 1]) == pathtext::AsciiLower(b[j - 1]) ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, change, limit});
      diagonal = above;
      least = std::min(least, row[j]);
    }
    if (least >= limit) return limit;
  }
  return row[m];
}

// The candidate a misspelt name most likely meant: a slip of a letter or two (ZipFile, three
// letters from ZipName, is a word of its own). None when no candidate is that near.
template <typename Names>
std::optional<std::string> NearName(const std::string& name, const Names& candidates) {
  std::optional<std::string> best;
  size_t bestDistance = 3;
  std::vector<size_t> row;
  for (const auto& candidate : candidates) {
    std::string_view text(candidate);
    size_t distance = EditDistance(name, text, bestDistance, row);
    if (distance < bestDistance) {
      best = std::string(text);
      bestDistance = distance;
    }
  }
  return best;
}

// An entry name as Windows shows the file: folders joined with "\".
std::string WindowsPath(std::string name) {
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name;
}

// The name of a compression method a writer may have chosen, for the line that says Setup
// cannot extract it; null for one without a common name.
const char* MethodName(uint16_t method) {
  switch (method) {
    case 1: return "shrink";
    case 2: case 3: case 4: case 5: return "reduce";
    case 6: return "implode";
    case 9: return "deflate64";
    case 10: return "PKWARE implode";
    case 12: return "bzip2";
    case 14: return "LZMA";
    case 18: return "IBM TERSE";
    case 19: return "LZ77";
    case 20: case 93: return "Zstandard";
    case 94: return "MP3";
    case 95: return "xz";
    case 96: return "JPEG";
    case 97: return "WavPack";
    case 98: return "PPMd";
    case 99: return "AES encryption";
    default: return nullptr;
  }
}

// The engine's text for a problem, "name: reason", as the entry it shows and the reason. The
// reason is taken from the same problem under a one-letter name, because a refused name may
// itself hold ": ".
std::pair<std::string, std::string> ShownProblem(const unzip::Problem& problem) {
  std::string full = unzip::Describe(problem);
  unzip::Problem bare = problem;
  bare.name = "-";
  std::string reason = unzip::Describe(bare).substr(3);
  return {full.substr(0, full.size() - reason.size() - 2), reason};
}

class Checker {
 public:
  Checker(KitFolder& kit, const Workstation& workstation) : kit_(kit), workstation_(workstation) {}

  Report Run() {
    Guarded("Setup.exe", [&] { CheckProgram(); });
    Guarded(kit::kUnzDll, [&] { CheckLibrary(); });
    bool loaded = false;
    Guarded(kit::kSetupCfg, [&] { loaded = LoadConfig(); });
    if (!loaded) return std::move(report_);
    Guarded(kit::kSetupCfg, [&] { CheckSections(); });
    Guarded(kit::kSetupCfg, [&] { CheckSettings(); });
    Guarded(kit::kSetupCfg, [&] { CheckMainArchive(); });
    Guarded(kit::kSetupCfg, [&] { CheckDataPass(kit::DontReplacePass(Read(kSettingsSection, kit::kDontReplaceKey))); });
    Guarded(kit::kSetupCfg, [&] { CheckDataPass(kit::DontReplace2Pass(Read(kSettingsSection, kit::kDontReplace2Key))); });
    Guarded(kit::kSetupCfg, [&] { CheckUnRegistry(); });
    Guarded(kit::kSetupCfg, [&] { CheckIcons(); });
    return std::move(report_);
  }

 private:
  void Add(Finding finding) { report_.findings.push_back(std::move(finding)); }
  void Add(Severity severity, std::string file, std::string section, std::string key,
           std::string message) {
    Finding finding;
    finding.severity = severity;
    finding.file = std::move(file);
    finding.section = std::move(section);
    finding.key = std::move(key);
    finding.message = std::move(message);
    Add(std::move(finding));
  }
  // A step that throws (memory runs out, a reader meets what it did not expect) is an error
  // about the file it was reading, and the steps after it still run: a kit must never be
  // able to stop its own check.
  template <typename Step>
  void Guarded(const std::string& file, Step step) {
    try {
      step();
    } catch (const std::exception& e) {
      Add(Severity::Error, file, "", "", std::string("cannot be checked (") + e.what() + ")");
    }
  }

  void Setting(Severity severity, const char* section, const std::string& key, std::string message,
               int line = 0) {
    Add(severity, kit::kSetupCfg, section, key, std::move(message));
    report_.findings.back().line = line;
  }
  void AboutEntry(Severity severity, const std::string& archive, const std::string& entry,
                  std::string message) {
    Add(severity, archive, "", "", std::move(message));
    report_.findings.back().entry = entry;
  }

  // The kit's file Name, however long its path. One that Setup cannot open by the path it
  // forms is an error of its own (Setup refuses it at OK), and is checked all the same.
  std::optional<KitFile> FindKitFile(const std::string& name) {
    std::optional<KitFile> file = kit_.FindFile(name);
    if (file && !file->tooLong.empty()) {
      Add(Severity::Error, Cp1252ToUtf8(name), "", "", Cp1252ToUtf8(file->tooLong) + "; " + kRefusedAtOk);
    }
    return file;
  }

  void CheckProgram() {
    if (!kit_.FindFile("Setup.exe")) Add(Severity::Error, "Setup.exe", "", "", "not in the kit folder");
  }

  void CheckLibrary() {
    std::optional<KitFile> file = FindKitFile(kit::kUnzDll);
    if (!file) {
      Add(Severity::Error, kit::kUnzDll, "", "",
          "not in the kit folder; Setup reports \"UNZDLL.DLL not found!\" and extracts nothing");
      return;
    }
    std::string error;
    std::optional<std::string> bytes = kit_.Read(*file, &error);
    if (!bytes) {
      Add(Severity::Error, kit::kUnzDll, "", "", "cannot be read: " + error);
      return;
    }
    UnzDllFacts facts = ReadUnzDll(*bytes);
    for (const std::string& dll : facts.imports) {
      // The two the loader always takes from the system folder; anything else must come
      // with the kit or already be on every workstation.
      if (SameProfileName(dll, "KERNEL32.dll") || SameProfileName(dll, "msvcrt.dll")) continue;
      if (kit_.FindFile(dll)) continue;
      Add(Severity::Warning, kit::kUnzDll, "", "",
          "imports " + dll + ", which is not in the kit folder; where a workstation lacks it, Setup "
          "reports \"UNZDLL.DLL not found!\"");
    }
    if (!facts.problem.empty()) {
      Add(Severity::Error, kit::kUnzDll, "", "",
          facts.problem + "; Setup reports \"UNZDLL.DLL not found!\" and extracts nothing");
    } else if (!facts.version) {
      Add(Severity::Warning, kit::kUnzDll, "", "",
          "the interface version that GetUnzDllVersion returns cannot be read from the file");
    } else if ((*facts.version >> 16) != UNZDLL_INTERFACE_VERSION) {
      Add(Severity::Error, kit::kUnzDll, "", "",
          "interface version " + std::to_string(*facts.version >> 16) + ", Setup needs " +
              std::to_string(UNZDLL_INTERFACE_VERSION) +
              "; Setup reports \"UNZDLL.DLL not found!\" and extracts nothing");
    }
  }

  bool LoadConfig() {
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
    return true;
  }

  std::string Read(const char* section, const char* key) const { return config_.ReadString(section, key); }

  void CheckSections() {
    std::set<std::string> seen;
    for (const ProfileSection& section : config_.Sections()) {
      bool listed = false;
      for (const ProfileKey& key : section.keys) listed = listed || key.value.has_value();
      if (section.line == 0) {
        if (listed) {
          Add(Severity::Warning, kit::kSetupCfg, "", "",
              "lines before the first section header are not read by Setup or the uninstaller");
        }
        continue;
      }
      const char* known = nullptr;
      for (const char* name : {kSettingsSection, kIconsSection, kUnRegistrySection}) {
        if (SameProfileName(name, section.name)) known = name;
      }
      if (known == nullptr) {
        std::optional<std::string> near =
            NearName(section.name, std::vector<std::string>{kSettingsSection, kIconsSection, kUnRegistrySection});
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
    for (const char* name : {kSettingsSection, kIconsSection, kUnRegistrySection}) CheckCutValues(name);
  }

  void CheckCutValues(const char* section) {
    const ProfileSection* found = config_.FindSection(section);
    if (found == nullptr) return;
    std::set<std::string> reported;
    for (const ProfileKey& key : found->keys) {
      std::optional<std::string> full = config_.FullValue(section, key.name);
      if (!full || full->size() <= kValueLimit || !reported.insert(FoldUtf8(key.name)).second) continue;
      Setting(Severity::Warning, section, Cp1252ToUtf8(key.name),
              "the value has " + std::to_string(full->size()) + " characters; only the first " +
                  std::to_string(kValueLimit) + " are read");
    }
  }

  void CheckSettings() {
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
    if (const char* problem = AppNameProblem(appName)) {
      Setting(Severity::Error, kSettingsSection, kit::kAppNameKey,
              (appName.empty() ? std::string("the name") : Quoted(appName)) + " " + problem +
                  "; Setup refuses it before installing, and the uninstaller would too");
    } else if (const char* kept = ShellKeptGroup(appName)) {
      Setting(Severity::Error, kSettingsSection, kit::kAppNameKey,
              Quoted(appName) + " names the folder " + kept +
                  " that Windows keeps in the Start-menu Programs folder; Setup refuses it before "
                  "installing");
    }
    if (Read(kSettingsSection, kit::kVersionKey).empty()) {
      Setting(Severity::Warning, kSettingsSection, kit::kVersionKey, "empty; the splash window shows no version");
    }
    CheckInstallPath(Read(kSettingsSection, kit::kInstallPathKey));
    for (const char* key : {kit::kRegFileKey, kit::kReadMeKey}) {
      std::string name = Read(kSettingsSection, key);
      if (name.empty()) continue;
      if (const char* problem = KitFileNameProblem(name)) {
        Setting(Severity::Error, kSettingsSection, key,
                Quoted(name) + " " + problem + ", so it is not the name of a file in the kit folder; " +
                    kRefusedAtOk);
      } else if (!FindKitFile(name)) {
        Setting(Severity::Warning, kSettingsSection, key, Quoted(name) + " is not in the kit folder");
      }
    }
  }

  void CheckInstallPath(const std::string& path) {
    if (path.empty()) {
      Setting(Severity::Warning, kSettingsSection, kit::kInstallPathKey,
              "empty; Setup proposes the program-files folder itself, which it refuses as the install "
              "folder when OK is pressed, so the user must type another");
      return;
    }
    bool absolute = pathtext::IsSeparator(path.front()) || pathtext::HasDrive(path);
    if (absolute) {
      Setting(Severity::Warning, kSettingsSection, kit::kInstallPathKey,
              Quoted(path) + " is not relative; it is put after the program-files folder and \"\\\", so Setup proposes " +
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

  struct ArchiveContents {
    bool usable = false;
    // The entries that name files, by InstallPathKey, each with its name as Windows shows it.
    std::map<std::string, std::string> files;
    // What the entries hold at the archive's top: file names, and folder names followed by
    // "/", letter case folded; and the first folder's name as written.
    std::set<std::string> tops;
    std::string commonFolder;
    bool uninstaller = false;  // Uninstall.Exe at the top, as Setup looks for it (kit::IsTopUninstaller)
  };

  // zip on a UTF-8 system stores such names as they are without setting the flag that says
  // so; the engine then reads them in the format's original code page, 437 (unzip/EntryName.h),
  // and Setup writes files by names no one meant. A name that is not valid UTF-8 is taken to
  // be in a code page, as the engine takes it.
  void ReportUnflaggedUtf8(const std::string& archive, const std::vector<unzip::Entry>& entries) {
    Finding finding;
    finding.severity = Severity::Warning;
    finding.file = archive;
    for (const unzip::Entry& entry : entries) {
      bool high = std::any_of(entry.rawName.begin(), entry.rawName.end(),
                              [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
      // A flagged name, or one whose Unicode path field the engine took, is the UTF-8 meant.
      if (!high || !unzip::IsValidUtf8(entry.rawName) || entry.name == entry.rawName) continue;
      finding.entries.push_back(WindowsPath(std::string(entry.name)) + " for " +
                                WindowsPath(std::string(entry.rawName)));
    }
    if (finding.entries.empty()) return;
    const size_t count = finding.entries.size();
    finding.message = std::to_string(count) + " of " + std::to_string(entries.size()) + " entries " +
                      (count == 1 ? "has a name" : "have names") +
                      " in UTF-8 without the archive's UTF-8 flag, which Setup reads in code page 437; "
                      "rebuild the archive with a tool that sets the flag";
    Add(std::move(finding));
  }

  // One line per cause: each method Setup lacks, encryption, and each other kind of problem.
  // A kind of damage that struck one entry keeps the engine's own line.
  void ReportProblems(const std::string& archive, const std::vector<unzip::Problem>& problems,
                      const std::vector<unzip::Entry>& entries) {
    struct Cause {
      unzip::ProblemKind kind;
      std::string reason;  // the engine's, which tells one method from another
      uint16_t method = 0;
      std::vector<std::string> entries;
    };
    std::vector<Cause> causes;  // in the order of their first entries
    // Each cause's place in causes: an archive may hold as many causes as entries.
    std::map<std::pair<unzip::ProblemKind, std::string>, size_t> found;
    for (const unzip::Problem& problem : problems) {
      auto [entry, reason] = ShownProblem(problem);
      auto [place, added] = found.try_emplace({problem.kind, reason}, causes.size());
      if (added) {
        uint16_t method = problem.index < entries.size() ? entries[problem.index].method : 0;
        causes.push_back(Cause{problem.kind, reason, method, {}});
      }
      causes[place->second].entries.push_back(entry);
    }
    const size_t total = entries.size();
    for (Cause& cause : causes) {
      Finding finding;
      finding.file = archive;
      const size_t count = cause.entries.size();
      const std::string of = std::to_string(count) + " of " + std::to_string(total) + " entries";
      if (cause.kind == unzip::ProblemKind::Encrypted) {
        finding.message = of + (count == 1 ? " is" : " are") +
                          " encrypted, which Setup cannot extract; rebuild the archive without a password";
      } else if (cause.kind == unzip::ProblemKind::UnsupportedMethod) {
        const char* name = MethodName(cause.method);
        finding.message = of + (count == 1 ? " uses " : " use ") + (name ? name : "a method") +
                          " (method " + std::to_string(cause.method) +
                          "), which Setup cannot extract; rebuild the archive with deflate or stored";
      } else if (count == 1) {
        finding.entry = cause.entries.front();
        finding.message = cause.reason;
        Add(std::move(finding));
        continue;
      } else {
        finding.message = cause.reason + " in " + of;
      }
      finding.entries = std::move(cause.entries);
      Add(std::move(finding));
    }
  }

  ArchiveContents CheckArchive(const std::string& name, const KitFile& file) {
    ArchiveContents contents;
    Guarded(Cp1252ToUtf8(name), [&] { contents = ReadArchive(name, file); });
    return contents;
  }

  // Opens the archive and inflates every entry into the void, as the extraction Setup runs.
  ArchiveContents ReadArchive(const std::string& name, const KitFile& file) {
    ArchiveContents contents;
    DiscardingFileSystem fs(kit_.Engine());
    unzip::ExtractOptions options;
    options.directoryNames = true;
    options.overwrite = true;
    unzip::ExtractResult result = unzip::ExtractArchive(file.enginePath, "kit", options, fs);
    const std::string shown = Cp1252ToUtf8(name);
    if (result.error != unzip::ArchiveError::None) {
      std::string text = unzip::Describe(result.error);
      if (!result.detail.empty()) text += ": " + result.detail;
      Add(Severity::Error, shown, "", "", "refused as a whole (" + text + "); nothing is extracted");
      return contents;
    }
    std::string error;
    std::unique_ptr<unzip::ArchiveFile> archive = kit_.Engine().OpenArchive(file.enginePath, &error);
    unzip::ArchiveIndex index;
    if (archive) index = unzip::ReadArchiveIndex(*archive);
    ReportProblems(shown, result.problems, index.entries);
    if (!archive) return contents;
    for (const unzip::Entry& entry : index.entries) {
      unzip::EntryPath path;
      bool safe = unzip::CheckEntryName(entry.name, &path) == unzip::NameFault::None;
      if (safe) {
        bool folder = path.parts.size() > 1 || path.directory;
        contents.tops.insert(FoldUtf8(path.parts.front()) + (folder ? "/" : ""));
        if (folder && contents.commonFolder.empty()) contents.commonFolder = path.parts.front();
      }
      // An entry that failed is still in the archive: its problem is reported above, and a
      // shortcut to it is no second problem.
      if (!WritesFile(entry)) continue;
      const std::string name(entry.name);
      contents.uninstaller = contents.uninstaller || kit::IsTopUninstaller(name);
      std::string key = InstallPathKey(name);
      if (!contents.files.emplace(key, WindowsPath(name)).second) {
        AboutEntry(Severity::Warning, shown, name,
                   "another entry has the same name but for letter case; on Windows the later one replaces the earlier");
      }
    }
    ReportUnflaggedUtf8(shown, index.entries);
    contents.usable = true;
    return contents;
  }

  // The main archive's file a missing shortcut target most likely meant: the same name below
  // a folder (an archive zipped from the folder above), else a name a slip or two away.
  std::optional<std::string> NearFile(const std::string& utf8Path) const {
    const std::string key = InstallPathKey(utf8Path);
    const std::string below = "/" + key;
    for (const auto& [file, shown] : main_.files) {
      if (file.ends_with(below)) return shown;
    }
    std::optional<std::string> near = NearName(key, std::views::keys(main_.files));
    if (!near) return std::nullopt;
    return main_.files.at(*near);
  }

  bool HasFile(const ArchiveContents& contents, const std::string& utf8Path) const {
    return contents.files.count(InstallPathKey(utf8Path)) != 0;
  }

  void CheckMainArchive() {
    std::string zipName = Read(kSettingsSection, kit::kZipNameKey);
    if (zipName.empty()) {
      Setting(Severity::Error, kSettingsSection, kit::kZipNameKey, "empty; Setup reports \"Could Not Locate Zip File\"");
      return;
    }
    std::optional<KitFile> file = FindKitFile(zipName);
    if (!file) {
      Setting(Severity::Error, kSettingsSection, kit::kZipNameKey,
              Quoted(zipName) + " is not in the kit folder; Setup reports \"Could Not Locate Zip File\"");
      return;
    }
    main_ = CheckArchive(zipName, *file);
    mainName_ = Cp1252ToUtf8(zipName);
    if (!main_.usable) return;
    // Without it the uninstall entry would start nothing and no one could take the
    // installation off again.
    if (!main_.uninstaller) {
      std::string text = std::string("no Uninstall.Exe at the top of the archive, so the uninstall entry would start nothing; ") +
                         kRefusedAtOk + kUnlessNetwork;
      if (main_.tops.size() == 1 && main_.tops.begin()->ends_with("/")) {
        const std::string& folder = main_.commonFolder;
        text += "; every entry lies under the folder \"" + folder +
                "\", so the archive was made from the folder above it: make it again from inside \"" +
                folder + "\"";
      }
      Add(Severity::Error, mainName_, "", "", text);
    }
    if (HasFile(main_, kit::kInstalledSetupCfg)) {
      Add(Severity::Warning, mainName_, "", "",
          "holds setup.cfg at its top, which replaces the copy of Setup.Cfg that the uninstaller reads");
    }
  }

  void CheckDataPass(const kit::DataPass& pass) {
    const std::string& name = pass.archive;
    if (name.empty()) return;
    const char* key = pass.key;
    if (const std::string* climbing = pass.Climbing()) {
      Setting(Severity::Error, kSettingsSection, key,
              "the pass's folder " + Quoted(*climbing) +
                  " would not be inside the install folder; Setup refuses the pass and extracts "
                  "nothing from " + Quoted(name));
      return;
    }
    std::optional<KitFile> file = FindKitFile(name);
    if (file) {
      CheckArchive(name, *file);
    } else if (ClimbsOut(name)) {
      Setting(Severity::Warning, kSettingsSection, key,
              Quoted(name) + " is outside the kit folder, where the checker does not look; Setup "
              "extracts it from there, or reports \"Error - no zip file specified!\" when it is missing");
    } else {
      Setting(Severity::Error, kSettingsSection, key,
              Quoted(name) + " is not in the kit folder; Setup reports \"Error - no zip file specified!\"");
    }
    if (SameName(pass.tested, pass.filled)) return;
    // The folder named after the archive: filled by pass 2, tested by pass 3.
    std::string folder =
        pass.made.empty() ? std::string("the install folder itself") : "the folder " + Quoted(pass.made);
    std::string text = std::string_view(key) == kit::kDontReplaceKey
                           ? "the pass tests for the folder Data but fills " + folder +
                                 "; name the archive Data.zip"
                           : "the pass tests for and creates " + folder +
                                 " but fills the folder Reports; name the archive Reports.zip";
    Setting(Severity::Warning, kSettingsSection, key, text);
  }

  void CheckUnRegistry() {
    std::string root = Read(kUnRegistrySection, kit::kRootKeyKey);
    if (root.empty()) return;
    if (!IsUninstallerRootKey(root)) {
      Setting(Severity::Error, kUnRegistrySection, kit::kRootKeyKey,
              Quoted(root) + " is neither \"HKEY_CURRENT_USER\" nor \"HKEY_LOCAL_MACHINE\" (letter case counts)");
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

  void CheckIcons() {
    for (const std::string& name : config_.NamesLeftOut(kIconsSection)) {
      Setting(Severity::Warning, kIconsSection, Cp1252ToUtf8(name),
              "past the 8192 bytes of key names that are read; no shortcut is made");
    }
    std::vector<std::string> names = config_.ReadSection(kIconsSection);
    std::set<std::string> seen;  // by the names' folded letters, which SameName compares
    for (const std::string& name : names) {
      std::string folded = name;
      for (char& c : folded) c = static_cast<char>(FoldCase(static_cast<unsigned char>(c)));
      if (!seen.insert(folded).second) {
        Setting(Severity::Warning, kIconsSection, Cp1252ToUtf8(name),
                "repeated; only its first line counts");
        continue;
      }
      std::string shortcut = config_.ReadString(kIconsSection, name);
      if (shortcut.empty()) {
        Setting(Severity::Warning, kIconsSection, Cp1252ToUtf8(name),
                "no shortcut name after \"=\"; no shortcut is made and the uninstaller keeps the file");
        continue;
      }
      // The uninstaller would not delete such a target, so Setup makes no shortcut to it.
      if (const char* problem = RelativePathProblem(name)) {
        Setting(Severity::Error, kIconsSection, Cp1252ToUtf8(name),
                std::string("the target is not a file inside the install folder: ") + problem + "; " +
                    kRefusedAtOk + kUnlessNetwork);
        continue;
      }
      if (const char* problem = AppNameProblem(shortcut)) {
        Setting(Severity::Warning, kIconsSection, Cp1252ToUtf8(name),
                "the shortcut name " + Quoted(shortcut) + " " + problem + "; the shortcut cannot be saved");
      }
      if (main_.usable && !HasFile(main_, Cp1252ToUtf8(name))) {
        std::optional<std::string> near = NearFile(Cp1252ToUtf8(name));
        Setting(Severity::Warning, kIconsSection, Cp1252ToUtf8(name),
                "not a file in " + mainName_ + (near ? "; did you mean " + *near + "?" : std::string()));
      }
    }
  }

  KitFolder& kit_;
  const Workstation workstation_;
  Report report_;
  ProfileFile config_;
  ArchiveContents main_;
  std::string mainName_;
};

}  // namespace

std::vector<std::string> PathParts(const std::string& path) {
  std::vector<std::string> parts(1);
  for (char c : path) {
    if (pathtext::IsSeparator(c)) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

bool ClimbsOut(const std::string& relative) {
  int depth = 0;
  for (const std::string& part : PathParts(relative)) {
    if (part == "..") {
      if (--depth < 0) return true;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
  }
  return false;
}

Report CheckKit(KitFolder& kit) { return Checker(kit, ThisWorkstation()).Run(); }

namespace {

constexpr char kUsage[] =
    "usage: kitcheck [--json] [--plan] KIT_FOLDER\n"
    "Checks a kit folder (Setup.exe, UNZDLL.DLL, Setup.Cfg, the archives, the read-me) before it\n"
    "ships. --plan shows instead what the kit will do on a workstation: the install folder, the\n"
    "passes, the shortcuts, the uninstall entry, the registry value the uninstaller deletes.\n"
    "Exit status: 0 no problems, 1 warnings only, 2 errors, 3 no such folder, 4 usage.\n";

}  // namespace

int KitCheckMain(int argc, char** argv) {
  bool json = false;
  bool plan = false;
  const char* folder = nullptr;
  bool usage = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return kExitClean;
    }
    if (arg == "--json") {
      json = true;
    } else if (arg == "--plan") {
      plan = true;
    } else if (folder == nullptr && !arg.starts_with("--")) {
      folder = argv[i];
    } else {
      usage = true;
    }
  }
  if (usage || folder == nullptr) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  std::unique_ptr<KitFolder> kit = OpenKitFolder(folder);
  if (!kit) {
    std::fprintf(stderr, "kitcheck: %s: no such folder\n", folder);
    return kExitCannotRun;
  }
  Report report = CheckKit(*kit);
  std::string text = json ? FormatJson(report) : FormatText(report);
  if (plan) {
    if (std::optional<Plan> planned = PlanKit(*kit, ThisWorkstation())) {
      text = json ? FormatPlanJson(*planned, report) : FormatPlanText(*planned, report);
    }
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return ExitCode(report);
}

}  // namespace kitcheck
