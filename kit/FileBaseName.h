#pragma once
#include <string>

namespace kit {

// The file name of Path without folder and extension: Data.zip gives Data, C:\Kit\Reports.ZIP
// gives Reports. The folder ends at the last "\", "/" or ":", the three characters Windows
// reads as ending a folder or a drive in a path. A name without an extension gives empty
// text, and so does ".zip". The name is cut where the extension's text first occurs in it, so
// Data.zip.zip gives Data.
std::string FileBaseName(const std::string& path);

}  // namespace kit
