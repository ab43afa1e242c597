#pragma once
// Reads an archive's end records and central directory into a list of entries, refusing the
// archive as a whole when its directory cannot be trusted. Nothing here reads entry data.

#include <string>

#include "unzip/ArchiveError.h"
#include "unzip/EntryList.h"
#include "unzip/FileSystem.h"

namespace unzip {

// The entries and the names they view: move it, never copy it.
struct ArchiveIndex {
  ArchiveError error = ArchiveError::None;
  std::string detail;  // what exactly was wrong, for the report
  EntryList entries;
};

// The central directory is authoritative: entries come from it alone, in its order.
// Allocation is bounded by the file's real size, never by a count or size the archive claims.
ArchiveIndex ReadArchiveIndex(ArchiveFile& file);

}  // namespace unzip
