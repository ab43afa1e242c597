#include "setup/QuietInstall.h"

#include <windows.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "setup/QuietServices.h"
#include "winlib/LogFile.h"
#include "setup/SetupSettings.h"
#include "winlib/Path.h"
#include "winlib/ProgramPath.h"
#include "winlib/ui/Dialogs.h"

namespace {

std::string Today() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  char date[16];
  std::snprintf(date, sizeof date, "%04u-%02u-%02u", now.wYear, now.wMonth, now.wDay);
  return date;
}

const char* Meaning(TInstallOutcome outcome) {
  switch (outcome) {
    case TInstallOutcome::Completed: return "installed";
    case TInstallOutcome::Refused: return "refused, nothing written";
    case TInstallOutcome::StoppedPartWay: return "stopped part way, files were written";
    default: return "ended";
  }
}

TInstallOutcome Install(const TSetupCommandLine& line, winlib::TLogFile& log) {
  log.Line("Setup: unattended installation on " + Today() + " from the kit " + winlib::ProgramFolder());
  if (!line.problem.empty()) {
    log.Line("Command line: " + line.problem);
    return TInstallOutcome::Refused;
  }
  TQuietServices services(SetupSettings, log);
  // The archive component and the shell step show their own boxes; they go to the log too.
  winlib::ui::TBoxRedirect boxes([&log](const std::string& text, bool question) {
    log.Line((question ? "Confirm: " : "Box: ") + text + (question ? " (taken as OK)" : ""));
  });
  try {
    LoadSetupSettings();
    log.Line("Kit: " + SetupSettings.AppName + " " + SetupSettings.Version + ", main archive " +
             SetupSettings.ZipFile + (line.network ? ", network: no shortcuts, no uninstall entry" : ""));
    const std::string typed = line.folder ? *line.folder : SetupSettings.DefaultInstallDir;
    log.Line("Install folder given: " + typed + (line.folder ? "" : " (proposed by the kit)"));
    return RunInstallProcedure(SetupSettings, {typed, winlib::CurrentDirectory(), line.network}, services);
  } catch (const std::exception& error) {
    log.Line(std::string("Error: ") + error.what());
    return services.Writing() ? TInstallOutcome::StoppedPartWay : TInstallOutcome::Refused;
  }
}

}  // namespace

TInstallOutcome RunQuietInstall(const TSetupCommandLine& line) {
  std::unique_ptr<winlib::TLogFile> log = std::make_unique<winlib::TLogFile>();
  if (line.log) {
    std::string error;
    // A kit is read-only media or a share that every workstation reads.
    log = winlib::TLogFile::Open(*line.log, winlib::ProgramFolder(), "the kit folder", &error);
    // Nowhere to say why: the exit code is all a script gets.
    if (!log) return TInstallOutcome::Refused;
  }
  TInstallOutcome outcome = Install(line, *log);
  log->Line("Exit code: " + std::to_string(static_cast<int>(outcome)) + " (" + Meaning(outcome) + ")");
  return outcome;
}
