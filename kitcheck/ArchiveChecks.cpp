// The checks of the archives: each one inflated into the void as Setup extracts it, its
// problems grouped by cause, and what the main archive must hold.

#include "kitcheck/Checker.h"

#include <algorithm>

#include "kit/ConfigKeys.h"
#include "kit/InstallNames.h"
#include "kit/KitFiles.h"
#include "kit/MainArchive.h"
#include "kit/SetupMessages.h"
#include "kitcheck/AnsiText.h"
#include "kitcheck/ArchiveFiles.h"
#include "kitcheck/DiscardingFileSystem.h"
#include "kitcheck/NearName.h"
#include "unzip/EntryName.h"
#include "unzip/ZipReader.h"

namespace kitcheck::checker {

namespace {

using kit::kSettingsSection;

// The name of a compression method a writer may have chosen, for the line that says Setup
// cannot extract it; null for one without a common name.
const char* MethodName(uint16_t method) {
  switch (method) {
    case 1: return "shrink";
    case 2:
    case 3:
    case 4:
    case 5: return "reduce";
    case 6: return "implode";
    case 9: return "deflate64";
    case 10: return "PKWARE implode";
    case 12: return "bzip2";
    case 14: return "LZMA";
    case 18: return "IBM TERSE";
    case 19: return "LZ77";
    case 20:
    case 93: return "Zstandard";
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

// A file entry's InstallPathKey by its hash, and the entry's place in the archive.
struct KeyHash {
  size_t hash;
  uint32_t entry;
  auto operator<=>(const KeyHash&) const = default;
};

// The file entries whose name an earlier entry has but for letter case, in the archive's
// order. Only the names' hashes are kept; names are compared where hashes meet.
std::vector<uint32_t> LaterSameNames(std::vector<KeyHash> hashes, const unzip::EntryList& entries) {
  std::sort(hashes.begin(), hashes.end());
  std::vector<uint32_t> later;
  for (size_t run = 0, end = 0; run < hashes.size(); run = end) {
    end = run + 1;
    while (end < hashes.size() && hashes[end].hash == hashes[run].hash) ++end;
    if (end - run == 1) continue;
    // By name, then by place: the first of each name is the one the others repeat.
    std::vector<std::pair<std::string, uint32_t>> keys;
    for (size_t i = run; i < end; ++i) {
      keys.emplace_back(InstallPathKey(entries[hashes[i].entry].name), hashes[i].entry);
    }
    std::sort(keys.begin(), keys.end());
    for (size_t i = 1; i < keys.size(); ++i) {
      if (keys[i].first == keys[i - 1].first) later.push_back(keys[i].second);
    }
  }
  std::sort(later.begin(), later.end());
  return later;
}

// For each asked file the archive lacks, the file it most likely meant: the same name below
// a folder (an archive zipped from the folder above), else a name a slip or two away; of
// several, the first by folded name, written as the first entry of that name writes it.
void FindNearest(const unzip::EntryList& entries, const std::set<std::string>& asked,
                 ArchiveContents& contents) {
  struct Best {
    std::string key;
    std::string shown;
    bool below = false;
    size_t distance = 3;  // a slip of a letter or two, as NearName takes it
  };
  std::map<std::string, Best> missing;
  for (const std::string& key : asked) {
    if (contents.found.count(key) == 0) missing.emplace(key, Best{});
  }
  if (missing.empty()) return;
  std::vector<size_t> row;
  for (const unzip::Entry& entry : entries) {
    if (!WritesFile(entry)) continue;
    const std::string key = InstallPathKey(entry.name);
    for (auto& [wanted, best] : missing) {
      bool better = false;
      if (key.size() > wanted.size() && key.ends_with(wanted) &&
          key[key.size() - wanted.size() - 1] == '/') {
        better = !best.below || key < best.key;
        best.below = true;
      } else if (!best.below) {
        size_t distance = EditDistance(wanted, key, std::min<size_t>(best.distance + 1, 3), row);
        better = distance < best.distance ||
                 (distance == best.distance && distance < 3 && key < best.key);
        if (better) best.distance = distance;
      }
      if (better) best.key = key, best.shown = WindowsPath(entry.name);
    }
  }
  for (auto& [wanted, best] : missing) {
    if (best.below || best.distance < 3) contents.nearest.emplace(wanted, std::move(best.shown));
  }
}

}  // namespace

// zip on a UTF-8 system stores such names as they are without setting the flag that says
// so; the engine then reads them in the format's original code page, 437 (unzip/EntryName.h),
// and Setup writes files by names no one meant. A name that is not valid UTF-8 is taken to
// be in a code page, as the engine takes it.
void Checker::ReportUnflaggedUtf8(const std::string& archive, const unzip::EntryList& entries) {
  Finding finding;
  finding.severity = Severity::Warning;
  finding.file = archive;
  for (const unzip::Entry& entry : entries) {
    bool high = std::any_of(entry.rawName.begin(), entry.rawName.end(),
                            [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    // A flagged name, or one whose Unicode path field the engine took, is the UTF-8 meant.
    if (!high || !unzip::IsValidUtf8(entry.rawName) || entry.name == entry.rawName) continue;
    finding.entries.push_back(WindowsPath(entry.name) + " for " + WindowsPath(entry.rawName));
  }
  if (finding.entries.empty()) return;
  const size_t count = finding.entries.size();
  finding.message =
      std::to_string(count) + " of " + std::to_string(entries.size()) + " entries " +
      (count == 1 ? "has a name" : "have names") +
      " in UTF-8 without the archive's UTF-8 flag, which Setup reads in code page 437; "
      "rebuild the archive with a tool that sets the flag";
  Add(std::move(finding));
}

// One line per cause: each method Setup lacks, encryption, and each other kind of problem.
// A kind of damage that struck one entry keeps the engine's own line.
void Checker::ReportProblems(const std::string& archive,
                             const std::vector<unzip::Problem>& problems,
                             const unzip::EntryList& entries) {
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
      finding.message =
          of + (count == 1 ? " is" : " are") +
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

ArchiveContents Checker::CheckArchive(const std::string& name, const KitFile& file,
                                      const std::set<std::string>& asked) {
  ArchiveContents contents;
  Guarded(Cp1252ToUtf8(name), [&] { contents = ReadArchive(name, file, asked); });
  return contents;
}

// Opens the archive and inflates every entry into the void, as the extraction Setup runs.
ArchiveContents Checker::ReadArchive(const std::string& name, const KitFile& file,
                                     const std::set<std::string>& asked) {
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
  // What stands at the top: the first entry's file or folder name, letter case folded, with
  // "/" after a folder's; and whether every other entry's is the same.
  std::optional<std::string> top;
  bool oneTop = true;
  std::vector<KeyHash> hashes;
  for (uint32_t i = 0; i < index.entries.size(); ++i) {
    const unzip::Entry& entry = index.entries[i];
    unzip::EntryPath path;
    if (unzip::CheckEntryName(entry.name, &path) == pathtext::NameFault::None) {
      bool folder = path.parts.size() > 1 || path.directory;
      std::string here = FoldUtf8(path.parts.front()) + (folder ? "/" : "");
      if (!top) top = here;
      oneTop = oneTop && here == *top;
      if (folder && contents.commonFolder.empty()) contents.commonFolder = path.parts.front();
    }
    // An entry that failed is still in the archive: its problem is reported above, and a
    // shortcut to it is no second problem.
    if (!WritesFile(entry)) continue;
    contents.uninstaller = contents.uninstaller || kit::IsTopUninstaller(entry.name);
    std::string key = InstallPathKey(entry.name);
    if (asked.count(key) != 0) contents.found.insert(key);
    hashes.push_back({std::hash<std::string>{}(key), i});
  }
  if (!top || !oneTop || !top->ends_with("/")) contents.commonFolder.clear();
  for (uint32_t later : LaterSameNames(std::move(hashes), index.entries)) {
    AboutEntry(
        Severity::Warning, shown, index.entries[later].name,
        "another entry has the same name but for letter case; on Windows the later one replaces the earlier");
  }
  FindNearest(index.entries, asked, contents);
  ReportUnflaggedUtf8(shown, index.entries);
  contents.usable = true;
  return contents;
}

std::optional<std::string> Checker::NearFile(const std::string& utf8Path) const {
  auto near = main_.nearest.find(InstallPathKey(utf8Path));
  if (near == main_.nearest.end()) return std::nullopt;
  return near->second;
}

bool Checker::HasFile(const ArchiveContents& contents, const std::string& utf8Path) const {
  return contents.found.count(InstallPathKey(utf8Path)) != 0;
}

void Checker::CheckMainArchive() {
  std::string zipName = Read(kSettingsSection, kit::kZipNameKey);
  if (zipName.empty()) {
    Setting(Severity::Error, kSettingsSection, kit::kZipNameKey,
            "empty; Setup reports " + Quoted(kit::kCouldNotLocateZipFile));
    return;
  }
  std::optional<KitFile> file = FindKitFile(zipName);
  if (!file) {
    Setting(Severity::Error, kSettingsSection, kit::kZipNameKey,
            Quoted(zipName) + " is not in the kit folder; Setup reports " +
                Quoted(kit::kCouldNotLocateZipFile));
    return;
  }
  std::set<std::string> asked{InstallPathKey(kit::kInstalledSetupCfg)};
  for (const std::string& target : config_.ReadSection(kit::kIconsSection)) {
    asked.insert(InstallPathKey(Cp1252ToUtf8(target)));
  }
  main_ = CheckArchive(zipName, *file, asked);
  mainName_ = Cp1252ToUtf8(zipName);
  if (!main_.usable) return;
  // Without it the uninstall entry would start nothing and no one could take the
  // installation off again.
  if (!main_.uninstaller) {
    std::string text =
        std::string(
            "no Uninstall.Exe at the top of the archive, so the uninstall entry would start nothing; ") +
        kRefusedAtOk + kUnlessNetwork;
    if (!main_.commonFolder.empty()) {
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

void Checker::CheckDataPass(const kit::DataPass& pass) {
  const std::string& name = pass.archive;
  if (name.empty()) return;
  const char* key = pass.key;
  if (std::string refusal = pass.Refusal(); !refusal.empty()) {
    Setting(Severity::Error, kSettingsSection, key, Cp1252ToUtf8(refusal) + "; " + kRefusedAtOk);
    return;
  }
  std::optional<KitFile> file = FindKitFile(name);
  if (file) {
    CheckArchive(name, *file);
  } else if (ClimbsOut(name)) {
    Setting(Severity::Warning, kSettingsSection, key,
            Quoted(name) +
                " is outside the kit folder, where the checker does not look; Setup "
                "extracts it from there, or reports " +
                Quoted(kit::kNoZipFileSpecified) + " when it is missing");
  } else {
    Setting(Severity::Error, kSettingsSection, key,
            Quoted(name) + " is not in the kit folder; Setup reports " +
                Quoted(kit::kNoZipFileSpecified));
  }
  if (SameName(pass.tested, pass.filled)) return;
  // The folder named after the archive: filled by pass 2, tested by pass 3.
  std::string folder = pass.made.empty() ? std::string("the install folder itself")
                                         : "the folder " + Quoted(pass.made);
  std::string text =
      std::string_view(key) == kit::kDontReplaceKey
          ? "the pass tests for the folder Data but fills " + folder + "; name the archive Data.zip"
          : "the pass tests for and creates " + folder +
                " but fills the folder Reports; name the archive Reports.zip";
  Setting(Severity::Warning, kSettingsSection, key, text);
}

}  // namespace kitcheck::checker
