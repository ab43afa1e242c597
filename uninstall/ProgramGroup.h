#pragma once
// The application's folder in the Start-menu Programs folder.

#include <string>

// Deletes the program group folder of UninstallSettings.AppName (the Programs folder of
// winlib::ProgramsFolder, "\", AppName) with everything in it, when ProgramGroupFolder
// (Guards.h) gives one and DeleteFolder's guard allows it. Returns what the user must be told
// about a group folder that stays, in the words used for the install folder ("The folder ...
// was left in place: ..."), or empty when it went or there was none. A Programs value that is
// not text raises "Invalid data type for 'Programs'".
std::string RemoveProgramGroup();
