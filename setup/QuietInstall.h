#pragma once
// Setup with no one at the screen ("/quiet"): no window and no box, the install procedure run
// at once on the install folder given or proposed, what it does written to the log when one
// is asked for.

#include "setup/CommandLine.h"
#include "setup/InstallOutcome.h"

// Opens the log first (Line.log), before anything else is read or written: a log that cannot
// be written, or one that would lie in the kit folder, ends the run with Refused and nothing
// written anywhere. Then a command line that is not one Setup takes is refused (told in the
// log), the settings are loaded from the kit, and the procedure runs for Line.folder, or the
// proposed folder, judged as the typed folder is at OK. "Confirm" counts as OK, so the result
// is never Cancelled: Completed, Refused (nothing written) or StoppedPartWay. An error that
// leaves the procedure is logged and counts by whether anything had been written.
TInstallOutcome RunQuietInstall(const TSetupCommandLine& line);
