#pragma once
// The folders the system and the user keep, which the uninstaller never deletes nor deletes
// a folder above: the Windows and system folders, both program-files folders, the user's
// profile, the Start-menu Programs folder (the shell's and the one the registry names), the
// temporary folder, the desktop and documents, and their all-users counterparts.

#include <string>
#include <vector>

// Full paths (see FullPath in Guards.h) of those that this system has, collected once per
// run at the first call, so that every deletion of a run is judged by the same list.
const std::vector<std::string>& ProtectedFolders();

// The same list, collected afresh. The registry's Programs value is read before the shell is
// asked for its folders: asking for the Programs folder rewrites that value with the shell's
// own (Wine does, as Windows keeps the old Shell Folders key current for programs that read
// it), and the value the program group was found by must stay protected.
std::vector<std::string> CollectProtectedFolders();
