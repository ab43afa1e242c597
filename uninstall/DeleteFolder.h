#pragma once
// Removing a folder with everything in it, by a walk of its own that never follows a link.

#include <cstddef>
#include <string>

// What DeleteFolder did.
struct FolderRemoval {
  std::string refusal;         // why the folder was not touched (FolderVerdict); empty otherwise
  size_t remaining = 0;        // entries that could not be removed (folders not counted that
                               // stay only because something in them stays)
  std::string firstRemaining;  // the first of them, as a full path
  std::string firstReason;     // the system's text for it
  bool complete() const { return refusal.empty() && remaining == 0; }
};

// Deletes Path (one trailing "\" allowed) and all it holds, for good: no recycle bin, no
// question, no progress window, no message. Does nothing when FolderToDelete (Guards.h)
// refuses Path against ProtectedFolders(). The walk removes folders bottom-up and clears
// read-only attributes first. Folders are entered only when they are not links. Every other
// entry (a file, a link, junction or mount point) is opened as itself and deleted through
// that handle, once the handle is known to be the entry: a link as such, or a file that the
// system reached in this folder under this name. Where the system opens what a link leads to
// instead (Wine does for its Unix symbolic links, and lists a link to a file as a file), the
// link stays and is counted as remaining.
FolderRemoval DeleteFolder(const std::string& Path);

// Deletes the file Path (a full path) as DeleteFolder deletes a file of the folder: through a
// handle to the entry itself, so a link is removed as a link, and left where the system would
// reach what it leads to instead. False when nothing was deleted (also for a folder).
bool DeleteFileItself(const std::string& path);
