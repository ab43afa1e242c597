#pragma once
// The folders the system and its users keep, which the uninstaller never deletes nor deletes
// a folder above: every folder the shell knows (its known folders where the system lists
// them, its CSIDL folders everywhere), the Windows and system folders, the native and the
// 32-bit Program Files and both Common Files, ProgramData, the profiles root, every profile
// and Public, the temporary folder, every folder named under the Explorer keys "Shell Folders"
// and "User Shell Folders" (of the user and of the machine), and the Programs folder the
// registry names.

#include "guards/Guards.h"

namespace guards {

// Collected once per run at the first call, so that every deletion of a run is judged by
// the same set.
const ProtectedSet& ProtectedFolders();

// The same set, collected afresh.
ProtectedSet CollectProtectedFolders();

}  // namespace guards
