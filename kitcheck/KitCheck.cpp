// The kit checker's command line, and the kit folder's path rules it shares with the plan.

#include "kitcheck/KitCheck.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "kitcheck/Checker.h"
#include "kitcheck/Plan.h"
#include "pathtext/PathText.h"

namespace kitcheck {

std::vector<std::string> PathParts(const std::string& path) {
  std::vector<std::string> parts(1);
  for (char c : path) {
    if (pathtext::IsSeparator(c)) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

bool ClimbsOut(const std::string& relative) {
  int depth = 0;
  for (const std::string& part : PathParts(relative)) {
    if (part == "..") {
      if (--depth < 0) return true;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
  }
  return false;
}

Report CheckKit(KitFolder& kit) { return checker::Checker(kit, ThisWorkstation()).Run(); }

namespace {

constexpr char kUsage[] =
    "usage: kitcheck [--json] [--plan] KIT_FOLDER\n"
    "Checks a kit folder (Setup.exe, UNZDLL.DLL, Setup.Cfg, the archives, the read-me) before it\n"
    "ships. --plan shows instead what the kit will do on a workstation: the install folder, the\n"
    "passes, the shortcuts, the uninstall entry, the registry value the uninstaller deletes.\n"
    "Exit status: 0 no problems, 1 warnings only, 2 errors, 3 no such folder, 4 usage.\n";

}  // namespace

int KitCheckMain(int argc, char** argv) {
  bool json = false;
  bool plan = false;
  const char* folder = nullptr;
  bool usage = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return kExitClean;
    }
    if (arg == "--json") {
      json = true;
    } else if (arg == "--plan") {
      plan = true;
    } else if (folder == nullptr && !arg.starts_with("--")) {
      folder = argv[i];
    } else {
      usage = true;
    }
  }
  if (usage || folder == nullptr) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  std::unique_ptr<KitFolder> kit = OpenKitFolder(folder);
  if (!kit) {
    std::fprintf(stderr, "kitcheck: %s: no such folder\n", folder);
    return kExitCannotRun;
  }
  Report report = CheckKit(*kit);
  std::string text = json ? FormatJson(report) : FormatText(report);
  if (plan) {
    if (std::optional<Plan> planned = PlanKit(*kit, ThisWorkstation())) {
      text = json ? FormatPlanJson(*planned, report) : FormatPlanText(*planned, report);
    }
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return ExitCode(report);
}

}  // namespace kitcheck
