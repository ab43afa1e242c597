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
  std::string message;  // UTF-8
};

struct Report {
  std::vector<Finding> findings;
  int Errors() const;
  int Warnings() const;
};

// "error: Setup.Cfg [Settings] ZipName: ..." or "warning: Payroll.zip: ...".
std::string FormatLine(const Finding& finding);
// Every line, then "2 errors, 1 warning" (or "no problems").
std::string FormatText(const Report& report);
std::string FormatJson(const Report& report);

inline constexpr int kExitClean = 0;
inline constexpr int kExitWarnings = 1;
inline constexpr int kExitErrors = 2;
inline constexpr int kExitCannotRun = 3;
int ExitCode(const Report& report);

}  // namespace kitcheck
