#pragma once
// The folder relay mode puts the temporary copy in. The copy runs with the user's highest
// rights from below the temporary folder, which any program of the user may write to; a
// folder of its own, made fresh under a name no one can guess and with a DACL that keeps
// everyone else out, keeps a planted DLL or a rewritten uninstall.cfg away from it. A copy
// cannot delete the folder it runs from, and nothing is left to a restart (a deletion by path
// carried out later with the system's rights would follow whatever link had been put in the
// folder's place); so each relay run clears what earlier runs left.

#include <windows.h>

#include <string>
#include <vector>

#include "winlib/Owner.h"

// The name of the uninstaller's copy in a relay folder. A later relay run deletes it first:
// the system refuses while the copy runs, and its folder stays.
inline constexpr char kRelayProgram[] = "uninstall.exe";

// Whether Name is one that CreateRelayFolder gives: "uninst-" and 16 lowercase hexadecimal
// digits, nothing before or after.
bool IsRelayFolderName(const std::string& name);

struct RelayFolder {
  std::string path;  // with a trailing "\"
  // The folder, open without delete sharing: while this is held no one can rename the folder
  // and put another one in its place.
  winlib::FileHandle hold;
};

// Makes a new folder inside TempFolder (which ends with "\") under a random name, with the
// security descriptor Descriptor, and returns it held open. The creation fails when the name
// exists, so a folder (or link) prepared in advance is never used; another name is tried then.
// Raises "CreateDirectoryA(<path>): <system text>" when no folder can be made, and
// "CreateFileA(<path>): <system text>" when it cannot be opened.
RelayFolder CreateRelayFolder(const std::string& tempFolder, const std::vector<BYTE>& descriptor);

// Removes the folders that earlier runs left directly inside TempFolder (which ends with "\"):
// each real folder, never a link, whose name passes IsRelayFolderName and which holds an
// uninstall.exe that can be deleted. The system refuses to delete the program file of a
// running process, so a copy still at work keeps its folder. Then the rest of the folder goes,
// and the folder itself, through winlib's guarded deletion: a link in it is never followed.
// Nothing is reported: what cannot go stays.
void RemoveEarlierRelayFolders(const std::string& tempFolder);
