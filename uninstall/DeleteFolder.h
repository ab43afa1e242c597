#pragma once
// Removing a folder with everything in it through the shell's file operation.

#include <string>

// Deletes Path (one trailing "\" allowed) and all it holds, for good and without a
// confirmation question; the shell shows its progress and its own error messages. Does
// nothing when FolderToDelete (Guards.h) refuses Path against ProtectedFolders().
void DeleteFolder(const std::string& Path);
