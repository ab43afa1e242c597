#pragma once
// Where the running program lies. Both programs take their configuration and libraries from
// their own folder, never from the current folder.

#include <string>

namespace winlib {

// The full path of the running program file (GetModuleFileNameA for the process's module).
std::string ProgramFile();
// Its folder: everything up to and including the last "\" (or ":").
std::string ProgramFolder();

}  // namespace winlib
