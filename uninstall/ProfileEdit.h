#pragma once
// A value written into a profile file that may have been replaced by a link. The profile
// functions open the file by its name and write through it, into what a link leads to or every
// name of a hard link; so the value is written into a fresh copy of the file in the same folder
// (winlib/Writing.h), by the same profile functions, which then replaces the file's entry
// itself. The file gains the line exactly as the profile functions write it, and keeps every
// other line. The profile functions take only a path, so for the moment they write the copy it
// is open to anyone who can write the folder: it has a random name made fresh, and a copy found
// replaced afterwards (a link, another file) is refused and left, never put in place.

#include <string>

// Writes Key=Value into Section of the file Name in Folder (which ends with "\") and flushes
// it; the file is on disk with the value when this returns. Raises "Unable to write to
// <Folder><Shown>" when the file cannot be read, copied, written or replaced: a read-only
// file, a folder of that name, a folder that is a link, a read-only medium.
void WriteProfileValueReplacing(const std::string& folder, const std::string& name,
                                const std::string& shown, const std::string& section,
                                const std::string& key, const std::string& value);
