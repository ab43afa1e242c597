#pragma once
// Whether a handle opened as an entry of a folder reached that entry itself, and not what a
// link there leads to, a twin whose name differs only in letter case, or an entry put in its
// place. Under Wine a handle opened through a Unix symbolic link is open on what the link leads
// to, whatever the flags, and a link to a file is listed as a plain file; the host's folders are
// case-sensitive, so "Bin" and "bin", or "v1.txt" and "V1.TXT", may be two entries side by side
// that the system's own calls both find by either spelling. So names are compared exactly as the
// file system spells them, never with letter case aside: the entry's name is the one its
// folder's listing gives (FindFirstFileW's cFileName, FILE_ID_BOTH_DIR_INFO), which is the
// disk's spelling whatever spelling of the path was configured.

#include <windows.h>

#include <string>
#include <vector>

#include "winlib/FileIdentity.h"

namespace winlib {

// An entry as its folder's listing gives it: the name spelled as on disk, and its attributes.
struct ListedEntry {
  std::wstring name;
  DWORD attributes;
};

// The entries of the folder open as Handle (with FILE_LIST_DIRECTORY access), "." and ".."
// aside, appended to *Entries. They are read through the handle itself, so that they are the
// entries of the folder that was checked, whatever its path reaches by now. False when the
// listing stopped before its end.
bool ListFolder(HANDLE handle, std::vector<ListedEntry>* entries);

// The name the system holds for what Handle is open on, from the root of its volume's device
// ("\??\C:\dir\name" under Wine, "\Device\HarddiskVolume2\dir\name" on Windows); empty when it
// does not say. Under Wine it is the name of what a link leads to, spelled as on disk.
std::wstring HeldName(HANDLE handle);

// The folder an entry must be found in: its identity, and the name the system holds for a
// handle open on it (HeldName), or empty where the caller has none.
struct ListingFolder {
  FileIdentity identity;
  std::wstring heldName;
};

// Whether Entry, opened as the entry Listed of Folder (Listed spelled as Folder's listing
// spells it), reached exactly that entry. Answered with one call when the name the system holds
// for Entry is Folder's held name and Listed; otherwise the system's normalized final path for
// Entry decides, whose folder must have Folder's identity and whose last part must be Listed
// exactly. False when the system cannot tell.
bool IsListedEntry(HANDLE entry, const ListingFolder& folder, const std::wstring& listed);

// Whether Entry, opened by the name LookedUp relative to a handle on the folder with identity
// Folder, reached an entry directly inside that folder which the name finds as the file system
// looks names up (letter case aside): the question for making or entering an entry to write in.
// Whichever of two case twins the lookup lands on lies inside the checked folder, and one
// reached through a link to elsewhere does not; an archive's "Bin" must still enter a "bin" an
// earlier version made. Whether an entry may be deleted is IsListedEntry's question.
bool ReachedInFolder(HANDLE entry, const FileIdentity& folder, const std::wstring& lookedUp);

}  // namespace winlib
