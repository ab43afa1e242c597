#pragma once
// The uninstaller's side of the install folder's lock (kit::kInstallLock, winlib/FolderLock.h):
// it takes the lock exclusively before it asks about the folder and holds it until the folder
// has gone, so that it never removes files from under an installation running on another
// workstation, and no installation starts while it removes them.

#include <string>

#include "uninstall/DeleteFolder.h"
#include "winlib/DeletionProgress.h"
#include "winlib/FolderLock.h"

// The lock of Folder (a full path, as FolderToDelete gives it), held exclusively. Refusal is
// empty when the removal may go on: the lock is held, or the folder is not there. Otherwise it
// is why the folder must stay, a phrase for FolderKeptText: an installation holds it, or the
// lock could not be taken and so no one can tell.
winlib::FolderLock LockForRemoval(const std::string& appName, const std::wstring& folder,
                                  std::string* refusal);

// DeleteFolder(Path, Progress) with Lock held throughout. The walk marks the lock file for
// deletion with the rest, but the system removes it only once its last handle, the lock's, is
// closed, and until then the folder stays for it. So the lock is given up once everything else
// has gone, and the folder, now empty, goes in a second removal. What is reported is what stays
// in the end.
FolderRemoval DeleteLockedFolder(const std::wstring& path, winlib::FolderLock& lock,
                                 winlib::DeletionProgress* progress);
