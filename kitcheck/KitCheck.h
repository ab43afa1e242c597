#pragma once
// The kit checker: reads a kit folder (Setup.exe, UNZDLL.DLL, Setup.Cfg, the archives, the
// read-me) as Setup and the uninstaller will, and reports every problem it can prove before
// the kit ships. Nothing in the kit is written, loaded or run.

#include "kitcheck/KitFolder.h"
#include "kitcheck/Report.h"

namespace kitcheck {

Report CheckKit(KitFolder& kit);

// The whole command: "kitcheck [--json] [--plan] KIT_FOLDER"; prints to stdout (usage to stderr) and
// returns the exit status.
int KitCheckMain(int argc, char** argv);

}  // namespace kitcheck
