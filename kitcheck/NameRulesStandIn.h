#pragma once
// STAND-IN owned by the kit checker until uninstall/NameRules.h reaches main: the same
// signature, so the checker switches to the uninstaller's own rules by changing one include.
// Why the shell step or the uninstaller refuses AppName, or null when it is acceptable.

#include <string_view>

const char* AppNameProblem(std::string_view appName);
