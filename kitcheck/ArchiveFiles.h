#pragma once
// Which entries of an archive an extraction with folder names writes as files, for the checks
// and for the plan alike.

#include "unzip/Entry.h"
#include "unzip/EntryName.h"

namespace kitcheck {

// Not a folder entry and a name the engine accepts that does not end with a separator; the
// entry may still fail for its data, which is reported apart.
inline bool WritesFile(const unzip::Entry& entry) {
  unzip::EntryPath path;
  return !entry.IsDirectory() &&
         unzip::CheckEntryName(entry.name, &path) == pathtext::NameFault::None && !path.directory;
}

}  // namespace kitcheck
