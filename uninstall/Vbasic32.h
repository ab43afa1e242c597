#pragma once
// Starting another program without waiting for it.

#include <cstdint>
#include <string>

// Starts CommandLine as given (the program is the first item of the line, so a path with
// blanks must arrive quoted), with this process's environment and current folder, and closes
// both handles of the new process at once. Returns 1 when the process was created; otherwise
// shows "Failed to execute program." in a box titled "Error" and returns 0.
std::int16_t RunProgram(const std::string& CommandLine);
