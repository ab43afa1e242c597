#pragma once
// Setup's command line. Without any of the unattended arguments (/quiet, /dir=, /log=, /?) it
// is read as it always was: "network" in any letter case as the first argument, anything else
// ignored. With one of them every argument must be one Setup knows, in any order and letter
// case, each at most once: a roll-out script that misspells one is told so instead of having
// Setup install with what it guessed.

#include <optional>
#include <string>
#include <vector>

struct TSetupCommandLine {
  bool network = false;  // no shortcuts and no uninstall entry
  bool quiet = false;    // no window and no box: the install procedure runs at once
  bool usage = false;    // "/?": the usage is shown in a box and nothing is installed
  std::optional<std::string> folder;  // "/dir=": the install folder instead of the proposed one
  std::optional<std::string> log;     // "/log=": the file the run is logged to
  // Why the line is not one Setup takes, as the first line of the usage box or of the log;
  // empty when it is.
  std::string problem;
};

// Reads Arguments (argv without the program name).
TSetupCommandLine ParseSetupCommandLine(const std::vector<std::string>& arguments);

// The arguments of this process, as the C runtime split its command line.
std::vector<std::string> ProcessArguments();

// The usage, as the "/?" box shows it.
std::string SetupUsageText();
