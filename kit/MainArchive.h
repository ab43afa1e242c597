#pragma once
// What the main archive must hold for an installation that can be taken off again: the
// uninstaller at its top, where the uninstall entry's command looks for it. Setup refuses a
// kit without it before anything is written, and the kit checker calls it an error, both by
// this one test of an entry's name.

#include <string_view>

namespace kit {

// Whether an archive entry of this (decoded, UTF-8) name is written as the file Uninstall.Exe
// directly in the install folder: a name the engine accepts, of one part, equal to
// kUninstallExe letter case aside. Letters A-Z only are folded; a name the file system would
// fold onto it from beyond ASCII is not counted, so the test can only refuse a kit that would
// work, never pass one that does not. The caller leaves out folder entries.
bool IsTopUninstaller(std::string_view entryName);

}  // namespace kit
