#pragma once
// The folders the system and the user keep, which the uninstaller never deletes nor deletes
// a folder above: the Windows and system folders, both program-files folders, the user's
// profile, the Start-menu Programs folder (the shell's and the one the registry names), the
// temporary folder, the desktop and documents, and their all-users counterparts.

#include <string>
#include <vector>

// Full paths (see FullPath in Guards.h) of those that this system has; asked afresh on every
// call, since the registry's Programs value may change.
std::vector<std::string> ProtectedFolders();
