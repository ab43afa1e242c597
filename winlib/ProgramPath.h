#pragma once
// Where the running program lies. Both programs take their configuration and libraries from
// their own folder, never from the current folder.

#include <string>

namespace winlib {

// The full path of the running program file (GetModuleFileNameA for the process's module),
// in the form a path to it takes (see PathOfModuleName).
std::string ProgramFile();
// Its folder: everything up to and including the last "\" (or ":").
std::string ProgramFolder();

// A module name as the loader gave it, as a path. Wine 8 names a program started from
// \\server\share\ "UNC\server\share\..." (the system's own \??\UNC\ form without its \??\), and
// a module name is always a full path, never one relative to the current folder, so that form
// is the share's path. Every other name is taken as it is.
std::string PathOfModuleName(const std::string& moduleName);
// Everything of File up to and including its last "\" (or ":"); empty without either.
std::string FolderOfFile(const std::string& file);

}  // namespace winlib
