#pragma once
// What the checker found, and its three forms: one line per finding with a summary line,
// JSON for scripts, and the exit status.

#include <string>
#include <vector>

namespace kitcheck {

enum class Severity { Warning, Error };

struct Finding {
  Severity severity = Severity::Error;
  std::string file;     // the kit's file the problem is in, as Setup.Cfg names it
  std::string section;  // of Setup.Cfg, when the problem is a setting
  std::string key;
  int line = 0;         // of Setup.Cfg; 0 when the finding is not about one line
  std::string entry;    // the one archive entry the finding is about (UTF-8)
  // The entries a finding about many shares (encrypted, in one method); the text form shows
  // the first few, JSON all of them.
  std::vector<std::string> entries;
  std::string message;  // UTF-8, without the line, the entry or the entries
};

struct Report {
  std::vector<Finding> findings;
  int Errors() const;
  int Warnings() const;
};

// "error: Setup.Cfg [Settings] ZipName: ..." or "warning: Payroll.zip: Help/a.txt: ...";
// a line number follows the message as "(line 5)", a group's first entries as ": a, b".
std::string FormatLine(const Finding& finding);
// Every line, then "2 errors, 1 warning" (or "no problems").
std::string FormatText(const Report& report);
std::string FormatJson(const Report& report);
// Text as a JSON string, quotes included.
std::string JsonString(const std::string& utf8);

inline constexpr int kExitClean = 0;
inline constexpr int kExitWarnings = 1;
inline constexpr int kExitErrors = 2;
inline constexpr int kExitCannotRun = 3;  // the kit folder does not exist
inline constexpr int kExitUsage = 4;      // the command line is not one the checker takes
int ExitCode(const Report& report);

}  // namespace kitcheck
