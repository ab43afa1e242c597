#pragma once
// How a run of the installer ended, which is also its process exit code. A script rolling a kit
// out reads it, with the log when it asked for one (and without one when the log itself could
// not be written): each way of ending has a number of its own, and 0 means a completed
// installation and nothing else. An unattended run has no one to cancel: 0, 3 or 4.

enum class TInstallOutcome : int {
  Completed = 0,       // every pass wrote its files, the shell step ran (unless "network")
  NotStarted = 1,      // an error before the install-folder window showed
  Cancelled = 2,       // the user ended Setup (Cancel, Esc, the close box, Cancel in "Confirm")
                       // before anything was written
  Refused = 3,         // Setup refused the kit or the install folder before anything was
                       // written, and the user then ended it
  StoppedPartWay = 4,  // files were copied or extracted, then a failure stopped the
                       // installation, and the user ended Setup without completing it
};

// The outcome of a process whose earlier runs came to SoFar and whose latest run came to
// Latest. A completed run ends the program, so it wins; otherwise the run that says most about
// what the disk holds wins: files left part way before a refusal, a refusal before a cancel.
TInstallOutcome Combine(TInstallOutcome soFar, TInstallOutcome latest);
