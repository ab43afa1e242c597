// The order of the checks and how each finding is added; the text helpers they share.

#include "kitcheck/Checker.h"

#include "kit/ConfigKeys.h"
#include "kit/KitFiles.h"
#include "kit/NameRules.h"
#include "kitcheck/AnsiText.h"
#include "pathtext/PathText.h"

namespace kitcheck::checker {

using kit::kSettingsSection;

std::string Quoted(const std::string& ansi) {
  std::string text = "\"";
  text += Cp1252ToUtf8(ansi);
  text += '"';
  return text;
}

std::string FoldUtf8(std::string_view text) { return pathtext::AsciiLowered(text); }

// Splits at the separators and joins again only the parts that name something. "Bin.\.\App.exe"
// gives "Bin.", "." and "App.exe"; the first loses its dot, the second is skipped, and the key is
// "bin/app.exe".
std::string InstallPathKey(std::string_view utf8) {
  std::string key;
  for (const std::string& part : PathParts(std::string(utf8))) {
    std::string_view name = kit::NameAsWindowsReadsIt(part);
    // A doubled, leading or trailing separator yields an empty part; skipping it makes "a//b" and
    // "a/b" one key.
    if (name.empty() || name == ".") continue;
    if (!key.empty()) key += '/';
    key += name;
  }
  return FoldUtf8(key);
}

std::string WindowsPath(std::string_view text) {
  std::string name(text);
  // In UTF-8 the byte of "/" never occurs inside a longer character, so replacing byte by byte
  // cannot damage a name.
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name;
}

Report Checker::Run() {
  Guarded("Setup.exe", [&] { CheckProgram(); });
  Guarded(kit::kUnzDll, [&] { CheckLibrary(); });
  bool loaded = false;
  Guarded(kit::kSetupCfg, [&] { loaded = LoadConfig(); });
  // Also taken when LoadConfig throws, as loaded then keeps its false; the steps below would have
  // no settings to judge. The move gives report_ away, so a Checker serves one Run.
  if (!loaded) return std::move(report_);
  Guarded(kit::kSetupCfg, [&] { CheckEncoding(); });
  Guarded(kit::kSetupCfg, [&] { CheckSections(); });
  Guarded(kit::kSetupCfg, [&] { CheckSettings(); });
  // Comes before the shortcuts' step, because main_ carries what this one learns of the archive.
  Guarded(kit::kSetupCfg, [&] { CheckMainArchive(); });
  Guarded(kit::kSetupCfg, [&] {
    CheckDataPass(kit::DontReplacePass(Read(kSettingsSection, kit::kDontReplaceKey)));
  });
  Guarded(kit::kSetupCfg, [&] {
    CheckDataPass(kit::DontReplace2Pass(Read(kSettingsSection, kit::kDontReplace2Key)));
  });
  Guarded(kit::kSetupCfg, [&] { CheckUnRegistry(); });
  Guarded(kit::kSetupCfg, [&] { CheckIcons(); });
  return std::move(report_);
}

void Checker::Add(Severity severity, std::string file, std::string section, std::string key,
                  std::string message) {
  Finding finding;
  finding.severity = severity;
  finding.file = std::move(file);
  finding.section = std::move(section);
  finding.key = std::move(key);
  finding.message = std::move(message);
  Add(std::move(finding));
}

void Checker::Setting(Severity severity, const char* section, const std::string& key,
                      std::string message, int line) {
  // A finding about a key is about the line that the key's lookup finds.
  if (line == 0 && !key.empty()) {
    if (const ProfileKey* found = config_.FindKey(section, key)) line = found->line;
  }
  Add(severity, kit::kSetupCfg, section, key, std::move(message));
  // Add has just appended the finding, so back() is that one; line stays 0 when the lookup finds
  // no key.
  report_.findings.back().line = line;
}

void Checker::AboutEntry(Severity severity, const std::string& archive, std::string_view entry,
                         std::string message) {
  Add(severity, archive, "", "", std::move(message));
  report_.findings.back().entry = entry;
}

// A missing file adds no finding here and comes back as nullopt, which leaves the caller to report
// it.
std::optional<KitFile> Checker::FindKitFile(const std::string& name) {
  std::optional<KitFile> file = kit_.FindFile(name);
  if (file && !file->tooLong.empty()) {
    Add(Severity::Error, Cp1252ToUtf8(name), "", "",
        Cp1252ToUtf8(file->tooLong) + "; " + kRefusedAtOk);
  }
  return file;
}

}  // namespace kitcheck::checker
