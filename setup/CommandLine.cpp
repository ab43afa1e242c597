#include "setup/CommandLine.h"

#include <cstdlib>
#include <string_view>

#include "pathtext/PathText.h"

namespace {

constexpr std::string_view kNetwork = "network";
constexpr std::string_view kQuiet = "/quiet";
constexpr std::string_view kUsage = "/?";
constexpr std::string_view kFolder = "/dir=";
constexpr std::string_view kLog = "/log=";

bool StartsWith(std::string_view text, std::string_view lead) {
  return text.size() >= lead.size() && pathtext::SameIgnoringAsciiCase(text.substr(0, lead.size()), lead);
}

bool IsUnattendedArgument(std::string_view argument) {
  return pathtext::SameIgnoringAsciiCase(argument, kQuiet) ||
         pathtext::SameIgnoringAsciiCase(argument, kUsage) || StartsWith(argument, kFolder) ||
         StartsWith(argument, kLog);
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text);
  quoted += '"';
  return quoted;
}

// Value of "/name=value" into Slot; a problem when it is empty or was given before.
std::string TakeValue(const std::string& argument, std::string_view lead,
                      std::optional<std::string>& slot) {
  if (slot) return Quoted(lead) + " is given more than once.";
  if (argument.size() == lead.size()) return Quoted(argument) + " names no " + (lead == kLog ? "file." : "folder.");
  slot = argument.substr(lead.size());
  return {};
}

}  // namespace

TSetupCommandLine ParseSetupCommandLine(const std::vector<std::string>& arguments) {
  TSetupCommandLine line;
  bool unattended = false;
  for (const std::string& argument : arguments) unattended = unattended || IsUnattendedArgument(argument);
  if (!unattended) {
    line.network = !arguments.empty() && pathtext::SameIgnoringAsciiCase(arguments[0], kNetwork);
    return line;
  }
  auto once = [&line](bool& flag, const std::string& argument) {
    if (flag && line.problem.empty()) line.problem = Quoted(argument) + " is given more than once.";
    flag = true;
  };
  for (const std::string& argument : arguments) {
    std::string problem;
    if (pathtext::SameIgnoringAsciiCase(argument, kNetwork)) {
      once(line.network, argument);
    } else if (pathtext::SameIgnoringAsciiCase(argument, kQuiet)) {
      once(line.quiet, argument);
    } else if (pathtext::SameIgnoringAsciiCase(argument, kUsage)) {
      once(line.usage, argument);
    } else if (StartsWith(argument, kFolder)) {
      problem = TakeValue(argument, kFolder, line.folder);
    } else if (StartsWith(argument, kLog)) {
      problem = TakeValue(argument, kLog, line.log);
    } else {
      problem = "Setup does not take the argument " + Quoted(argument) + ".";
    }
    if (line.problem.empty()) line.problem = problem;
  }
  if (line.problem.empty() && !line.quiet && (line.folder || line.log)) {
    line.problem = "/dir= and /log= are for an unattended installation: add /quiet.";
  }
  return line;
}

std::vector<std::string> ProcessArguments() {
  std::vector<std::string> arguments;
  for (int i = 1; i < __argc; ++i) arguments.emplace_back(__argv[i]);
  return arguments;
}

std::string SetupUsageText() {
  return "Setup.exe [network] [/quiet [/dir=FOLDER] [/log=FILE]] [/?]\n"
         "\n"
         "network\tno Start-menu shortcuts and no uninstall entry\n"
         "/quiet\tinstall without a window or a box: the folder is the proposed one,\n"
         "\t\"Confirm\" is taken as OK, the read-me is not opened\n"
         "/dir=FOLDER\tinstall into FOLDER instead of the proposed folder\n"
         "/log=FILE\twrite what the installation does to FILE (UTF-8), never in the kit folder\n"
         "/?\tshow this\n"
         "\n"
         "The arguments may come in any order and letter case. Exit codes: 0 installed; "
         "3 nothing written (kit, folder, command line or log refused); 4 stopped part way.";
}
