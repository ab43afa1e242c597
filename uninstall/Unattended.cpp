#include "uninstall/Unattended.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "pathtext/PathText.h"
#include "uninstall/MovedProgram.h"
#include "uninstall/Vbasic32.h"
#include "winlib/Error.h"
#include "winlib/Owner.h"
#include "winlib/Path.h"
#include "winlib/ProgramPath.h"
#include "winlib/Wide.h"

namespace {

constexpr std::string_view kQuiet = "/quiet";
constexpr std::string_view kLog = "/log=";
constexpr std::string_view kLogHandle = "/log-handle=";
// The name the relay run's own program file takes in the relay folder.
constexpr char kMovedRelayProgram[] = "relay.exe";

bool StartsWith(std::string_view text, std::string_view lead) {
  return text.size() >= lead.size() && pathtext::SameIgnoringAsciiCase(text.substr(0, lead.size()), lead);
}

bool quiet = false;
bool handedDown = false;
std::unique_ptr<winlib::TLogFile> log = std::make_unique<winlib::TLogFile>();

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

TUninstallCommandLine ParseUninstallCommandLine(const std::vector<std::string>& arguments) {
  TUninstallCommandLine line;
  // Without the unattended arguments the uninstaller ignores its command line, as it always has.
  bool unattended = false;
  for (const std::string& argument : arguments) {
    unattended = unattended || pathtext::SameIgnoringAsciiCase(argument, kQuiet) ||
                 StartsWith(argument, kLog) || StartsWith(argument, kLogHandle);
  }
  if (!unattended) return line;
  for (const std::string& argument : arguments) {
    std::string problem;
    if (pathtext::SameIgnoringAsciiCase(argument, kQuiet)) {
      if (line.quiet) problem = Quoted(argument) + " is given more than once.";
      line.quiet = true;
    } else if (StartsWith(argument, kLogHandle) && !line.log && !line.logHandle) {
      line.logHandle = reinterpret_cast<HANDLE>(std::strtoul(argument.c_str() + kLogHandle.size(), nullptr, 10));
      if (line.logHandle == nullptr) problem = Quoted(argument) + " names no handle.";
    } else if (StartsWith(argument, kLog) && !line.log && !line.logHandle) {
      if (argument.size() == kLog.size()) problem = Quoted(argument) + " names no file.";
      line.log = argument.substr(kLog.size());
    } else {
      problem = "The uninstaller does not take the argument " + Quoted(argument) + ".";
    }
    if (line.problem.empty()) line.problem = problem;
  }
  if (line.problem.empty() && !line.quiet) {
    line.problem = "/log= is for an unattended removal: add /quiet.";
  }
  return line;
}

std::string StartUnattended(const std::string& ownFolder) {
  std::vector<std::string> arguments;
  for (int i = 1; i < __argc; ++i) arguments.emplace_back(__argv[i]);
  TUninstallCommandLine line = ParseUninstallCommandLine(arguments);
  // An argument that is not understood must not start an interactive removal either.
  quiet = line.quiet || !line.problem.empty();
  if (line.logHandle) {
    log = winlib::TLogFile::OnHandle(line.logHandle);
    handedDown = true;
  } else if (line.log) {
    std::string error;
    // A log in the folder about to be removed would go with it, or keep it.
    log = winlib::TLogFile::Open(*line.log, ownFolder, "the install folder", &error);
    if (!log) {
      log = std::make_unique<winlib::TLogFile>();
      return error;
    }
  }
  if (!quiet) return {};
  log->Line("Uninstall: unattended removal by " + winlib::ProgramFile());
  if (!line.problem.empty()) log->Line("Command line: " + line.problem);
  return line.problem;
}

bool Unattended() { return quiet; }

winlib::TLogFile& RunLog() { return *log; }

int Tell(const std::string& text, const char* caption, UINT type) {
  if (!quiet) return ::MessageBoxA(nullptr, text.c_str(), caption, type);
  const bool question = (type & MB_TYPEMASK) == MB_YESNO;
  log->Line(std::string(caption) + ": " + text + (question ? " (answered Yes)" : ""));
  return question ? IDYES : IDOK;
}

int StartRemovalCopy(const RelayFolder& relay) {
  const std::string copy = relay.path + kRelayProgram;
  if (!quiet) {
    RunProgram(Quoted(copy));
    return 0;
  }
  const std::string own = winlib::ProgramFile();
  const std::string moved = relay.path + kMovedRelayProgram;
  MovedProgram program(own, relay.hold.get(), winlib::ToWide(kMovedRelayProgram));
  if (program.Moved()) {
    log->Line("Relay: " + own + " moved to " + moved);
  } else {
    log->Line("Relay: " +
              winlib::WithSystemReason(
                  own + " could not be moved into " + relay.path +
                      ", so it stays in the install "
                      "folder. To have it removed as well, put the temporary folder on the install "
                      "folder's volume.",
                  program.Problem()));
  }
  // Whatever of the install folder stays keeps its uninstaller, so the entry can run it again.
  struct PutBack {
    MovedProgram& program;
    const std::string& moved;
    ~PutBack() {
      std::string problem = program.PutBack();
      if (!problem.empty()) log->Line("Relay: " + moved + " stays where it is: " + problem);
    }
  } putBack{program, moved};
  // Windows does not remove a folder that a process has as its current folder, and this one
  // was usually started in the install folder.
  ::SetCurrentDirectoryW(winlib::ToWide(relay.path).c_str());
  std::string commandLine = Quoted(copy) + " /quiet";
  // The copy writes into this log through a handle of its own, the only one it inherits.
  HANDLE inherited = nullptr;
  if (log->Handle() != nullptr &&
      ::DuplicateHandle(::GetCurrentProcess(), log->Handle(), ::GetCurrentProcess(), &inherited, 0,
                        TRUE, DUPLICATE_SAME_ACCESS)) {
    commandLine += " /log-handle=" + std::to_string(reinterpret_cast<uintptr_t>(inherited));
  }
  winlib::Handle inheritedOwner(inherited);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, inherited != nullptr, NORMAL_PRIORITY_CLASS,
                        nullptr, nullptr, &startup, &process)) {
    const DWORD error = ::GetLastError();
    log->Line("Error: " +
              winlib::WithSystemReason(
                  "The uninstaller's copy " + copy +
                      " could not be started, so nothing was "
                      "removed. Make sure programs may run from the temporary folder, then run the "
                      "uninstallation again.",
                  winlib::CallFailed("CreateProcessA", copy, error)));
    return static_cast<int>(TRemovalOutcome::Error);
  }
  winlib::Handle thread(process.hThread);
  winlib::Handle started(process.hProcess);
  log->Line("Relay: waiting for " + copy);
  DWORD code = static_cast<DWORD>(TRemovalOutcome::Error);
  if (::WaitForSingleObject(started.get(), INFINITE) != WAIT_OBJECT_0 ||
      !::GetExitCodeProcess(started.get(), &code)) {
    code = static_cast<DWORD>(TRemovalOutcome::Error);
  }
  return static_cast<int>(code);
}

int RemovalExitCode(const std::string& told, bool installationRunning) {
  // The interactive run has told the user; it ends with 0 as it always has.
  if (!quiet) return 0;
  if (installationRunning) return static_cast<int>(TRemovalOutcome::InstallationRunning);
  return static_cast<int>(told.empty() ? TRemovalOutcome::Removed : TRemovalOutcome::Kept);
}

void LogExitCode(int code) {
  if (!quiet || handedDown) return;
  const char* meaning = code == 0   ? "removed"
                        : code == 2 ? "something kept"
                        : code == 3 ? "being installed on another workstation"
                                    : "error";
  log->Line("Exit code: " + std::to_string(code) + " (" + meaning + ")");
}
