#pragma once
// One shortcut file (.lnk) written through the system's shell-link object.

#include <windows.h>

#include <string>

// Writes LinkFolder + "\" + LinkName + ".lnk" pointing to TargetPath with LinkArguments, its
// working folder the folder part of TargetPath (up to its last "\" or ":"; empty without one).
// Needs COM initialised on the calling thread. Raises winlib::Error when the shell-link object
// cannot be created (OleErrorMessage of the code) or lacks IShellLinkA or IPersistFile
// ("Interface not supported"); every later failure (a missing folder, a name the file system
// refuses) leaves no file and is not reported. Every reference is released on all paths.
void CreateShellLink(const std::string& TargetPath, const std::string& LinkName,
                     const std::string& LinkArguments, const std::string& LinkFolder);

// The system's text for an HRESULT, or "OLE error %.8x" when the system has none.
std::string OleErrorMessage(HRESULT code);
