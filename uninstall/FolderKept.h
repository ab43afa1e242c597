#pragma once
// The words in which the uninstaller tells the user that a folder it was to remove stays: the
// same for the program group and the install folder, so that both read alike in its box.

#include <string>

#include "uninstall/DeleteFolder.h"

// What the user is told about Folder after DeleteFolder gave Removal: why it was left in
// place ("The folder ... was left in place: ..."), or how much of it remains and why the first
// of that stays; empty when it went completely.
std::string FolderKeptText(const std::string& folder, const FolderRemoval& removal);
