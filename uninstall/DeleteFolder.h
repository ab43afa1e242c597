#pragma once
// Removing the install folder or the program group with everything in it, behind the guard
// that keeps what is not the application's own.

#include <cstddef>
#include <string>

#include "winlib/DeletionProgress.h"

// What DeleteFolder did.
struct FolderRemoval {
  std::string refusal;         // why the folder was not touched (FolderVerdict); empty otherwise
  size_t remaining = 0;        // entries that could not be removed (folders not counted that
                               // stay only because something in them stays)
  std::wstring firstRemaining;  // the first of them, as a full path
  std::string firstReason;     // the system's text for it
  bool cancelled = false;      // stopped through the progress; what it had not reached remains
  bool complete() const { return refusal.empty() && remaining == 0; }
};

// Deletes Path (one trailing "\" allowed) and all it holds, for good: no recycle bin, no
// question, no message. Does nothing when FolderToDelete (Guards.h) refuses Path against
// ProtectedFolders(). The removal is winlib's guarded one (winlib/Deletion.h): bottom-up,
// read-only marks cleared, every entry deleted through a handle that is known to be the entry
// its folder lists, never through a link. Where the system opens what a link leads to instead
// of the link (Wine does for its Unix symbolic links, and lists a link to a file as a file),
// the link stays and is counted as remaining. Progress, when given, is told of each entry and
// may stop the removal.
FolderRemoval DeleteFolder(const std::wstring& Path, winlib::DeletionProgress* progress = nullptr);

// Deletes the file Path (a full path) as DeleteFolder deletes a file of the folder: through a
// handle to the entry itself, so a link is removed as a link, and left where the system would
// reach what it leads to instead. False when nothing was deleted (also for a folder).
bool DeleteFileItself(const std::wstring& path);
