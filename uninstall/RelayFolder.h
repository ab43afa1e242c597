#pragma once
// The folder relay mode puts the temporary copy in. The copy runs with the user's highest
// rights from below the temporary folder, which any program of the user may write to; a
// folder of its own, made fresh under a name no one can guess, keeps a planted DLL or a
// swapped program file away from it.

#include <string>

// Makes a new folder inside TempFolder (which ends with "\") under a random name and returns
// its path with a trailing "\". The creation fails when the name exists, so a folder prepared
// in advance is never used; another name is tried then. Raises
// "CreateDirectoryA(<path>): <system text>" when no folder can be made.
std::string CreateRelayFolder(const std::string& tempFolder);
