#pragma once
// The application's folder in the Start-menu Programs folder.

// Deletes the program group folder of UninstallSettings.AppName (the Programs folder of
// winlib::ProgramsFolder, "\", AppName) with everything in it, when ProgramGroupFolder
// (Guards.h) gives one and DeleteFolder's guard allows it; silently, whatever stays. A
// Programs value that is not text raises "Invalid data type for 'Programs'".
void RemoveProgramGroup();
