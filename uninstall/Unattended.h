#pragma once
// The uninstaller run by a script: "/quiet" with an optional "/log=FILE". No box appears; what a
// box would say goes to the log, the question about the install folder is answered Yes, and
// the process the script started ends only once the removal has, with an exit code that says
// how it went. Without arguments the uninstaller runs as it always has.
//
// The relay run waits for its copy: the script waits on the relay's process, whose program file
// lies in the install folder the copy is to remove. Windows lets a running program's file be
// renamed though not deleted, so the relay first moves its own file into the relay folder, which
// lies outside the install folder (on another volume the move fails, that one file stays and
// the run counts as one that kept something). It hands the open log down to the copy as an
// inherited handle, so both write one file, in order.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "uninstall/RelayFolder.h"
#include "winlib/LogFile.h"

// Exit codes of an unattended run.
enum class TRemovalOutcome : int {
  Removed = 0,  // the entry, the program group and the whole install folder are gone
  Error = 1,    // nothing or not all was done: an error, a command line or a log refused
  Kept = 2,     // something stayed, named in the log (a folder refused or not wholly removed)
  InstallationRunning = 3,  // the install folder stayed whole: another workstation is
                            // installing into it; the run may be tried again later
};

struct TUninstallCommandLine {
  bool quiet = false;
  std::optional<std::string> log;  // "/log="
  HANDLE logHandle = nullptr;      // "/log-handle=", from the relay run to its copy
  std::string problem;             // why the line is not one the uninstaller takes
};

// Arguments without the program name. None: interactive. Anything else must be "/quiet" with at
// most one "/log=" (or the relay's "/log-handle="), any letter case.
TUninstallCommandLine ParseUninstallCommandLine(const std::vector<std::string>& arguments);

// Reads this process's command line and, when it asks for a quiet run, opens the log (refused
// inside OwnFolder, which for the relay run is the install folder). Returns an error text when
// the run must end before anything is done; empty when it may go on.
std::string StartUnattended(const std::string& ownFolder);

// Whether this run is unattended.
bool Unattended();
// The log of an unattended run; one that writes nothing otherwise.
winlib::TLogFile& RunLog();

// A box in an interactive run (MessageBoxA without an owner window, the answer returned); in
// an unattended one the text goes to the log and the answer is IDYES or IDOK.
int Tell(const std::string& text, const char* caption, UINT type);

// Starts the copy in Relay. Interactive: RunProgram, returns 0. Unattended: moves this
// program's file into the relay folder, starts the copy with the log handed down, waits for it
// and returns its exit code (Error when it cannot be started).
int StartRemovalCopy(const RelayFolder& relay);

// The exit code of a removal run whose program group and install folder were removed as Told
// says (empty: all of it): Removed or Kept when unattended, 0 otherwise.
int RemovalExitCode(const std::string& told, bool installationRunning);

// Logs the run's exit code, unless the run is the relay's copy, whose relay logs it.
void LogExitCode(int code);
