#pragma once
// The checker's one pass over a kit, shared by the files that hold its checks by subject:
// the library (LibraryChecks.cpp), Setup.Cfg (SettingsChecks.cpp), the archives
// (ArchiveChecks.cpp), and here the order of the steps and how each finding is added
// (Checker.cpp). Only the kit checker's own files include it.

#include <exception>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kit/DataPasses.h"
#include "kitcheck/KitFolder.h"
#include "kitcheck/ProfileFile.h"
#include "kitcheck/Report.h"
#include "kitcheck/Workstation.h"
#include "unzip/EntryList.h"
#include "unzip/Extract.h"

namespace kitcheck::checker {

// What Setup does with a kit it refuses when OK is pressed; "network" makes no shortcuts and
// no uninstall entry, so what only those need is not judged then.
inline constexpr char kRefusedAtOk[] = "Setup refuses the kit when OK is pressed";
inline constexpr char kUnlessNetwork[] = " (unless started with \"network\")";

// ANSI text from Setup.Cfg in quotes, as UTF-8 for the report.
std::string Quoted(const std::string& ansi);
// ASCII letter case only: entry names are UTF-8, the settings' text was turned into UTF-8.
std::string FoldUtf8(std::string_view text);
// A path below the install folder, in the form used to compare it with entries: UTF-8,
// folders joined with "/", letter case folded, each name as Windows reads it ("Bin.\x" is
// "Bin\x", a "." part is the folder it stands in).
std::string InstallPathKey(std::string_view utf8);
// An entry name as Windows shows the file: folders joined with "\".
std::string WindowsPath(std::string_view name);

// What the checks of Setup.Cfg need to know of an archive's entries: nothing per entry, as an
// archive may hold a million of them, only the answers to what is asked.
struct ArchiveContents {
  bool usable = false;
  bool uninstaller =
      false;  // Uninstall.Exe at the top, as Setup looks for it (kit::IsTopUninstaller)
  // The one folder at the archive's top that every entry lies under, as its first entry
  // writes it; empty when the entries do not share one.
  std::string commonFolder;
  // Of the files asked about, by InstallPathKey: those the archive holds, and for each one it
  // lacks the file it most likely meant, as Windows shows it.
  std::set<std::string> found;
  std::map<std::string, std::string> nearest;
};

class Checker {
 public:
  Checker(KitFolder& kit, const Workstation& workstation) : kit_(kit), workstation_(workstation) {}

  Report Run();

 private:
  // Findings (Checker.cpp).
  void Add(Finding finding) { report_.findings.push_back(std::move(finding)); }
  void Add(Severity severity, std::string file, std::string section, std::string key,
           std::string message);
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
  // A finding about Setup.Cfg; `line` 0 takes the line that a lookup of section/key finds,
  // where `key` is the key's ANSI name, as for every key of [Settings] and [UnRegistry].
  void Setting(Severity severity, const char* section, const std::string& key, std::string message,
               int line = 0);
  void AboutEntry(Severity severity, const std::string& archive, std::string_view entry,
                  std::string message);
  // The kit's file Name, however long its path. One that Setup cannot open by the path it
  // forms is an error of its own (Setup refuses it at OK), and is checked all the same.
  std::optional<KitFile> FindKitFile(const std::string& name);

  // The programs (LibraryChecks.cpp).
  void CheckProgram();
  void CheckLibrary();

  // Setup.Cfg (SettingsChecks.cpp).
  bool LoadConfig();
  void CheckEncoding();
  void CheckUtf8Lines(const ProfileFile& asAnsi);
  std::string Read(const char* section, const char* key) const {
    return config_.ReadString(section, key);
  }
  void CheckSections();
  void CheckCutValues(const char* section);
  void CheckSettings();
  void CheckInstallPath(const std::string& path);
  void CheckUnRegistry();
  void CheckIcons();
  void CheckIconsPastBlock();

  // The archives (ArchiveChecks.cpp).
  void ReportUnflaggedUtf8(const std::string& archive, const unzip::EntryList& entries);
  void ReportProblems(const std::string& archive, const std::vector<unzip::Problem>& problems,
                      const unzip::EntryList& entries);
  // `asked`: the files, by InstallPathKey, that the checks after it look for.
  ArchiveContents CheckArchive(const std::string& name, const KitFile& file,
                               const std::set<std::string>& asked = {});
  ArchiveContents ReadArchive(const std::string& name, const KitFile& file,
                              const std::set<std::string>& asked);
  std::optional<std::string> NearFile(const std::string& utf8Path) const;
  bool HasFile(const ArchiveContents& contents, const std::string& utf8Path) const;
  void CheckMainArchive();
  void CheckDataPass(const kit::DataPass& pass);

  KitFolder& kit_;
  const Workstation workstation_;
  Report report_;
  ProfileFile config_;
  // Setup.Cfg as Windows reads one that starts with a UTF-8 byte-order mark: the bytes after
  // the mark in the ANSI code page. None for a file without the mark.
  std::optional<ProfileFile> asAnsi_;
  ArchiveContents main_;
  std::string mainName_;
};

}  // namespace kitcheck::checker
