#pragma once
// Setup's side of the install folder's lock (kit::kInstallLock, winlib/FolderLock.h): a run of
// the install procedure holds it shared from before its first write until its last pass has
// ended, so that a removal on any workstation sharing the folder waits for it, and it does not
// start while a removal holds the folder.

#include <string>

#include "winlib/FolderLock.h"

// The lock of InstallDir (an existing folder, ending with "\") for one run, held shared. When
// it could not be held, Refusal is the text of the "Setup" box that says why, and nothing has
// been written into the folder but the lock file, made when it was absent.
winlib::FolderLock LockForInstalling(const std::string& appName, const std::string& installDir,
                                     std::string* refusal);
