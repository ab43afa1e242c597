#pragma once
// Reads an archive's end records and central directory into a list of entries, refusing the
// archive as a whole when its directory cannot be trusted. Nothing here reads entry data.

#include <string>
#include <vector>

#include "unzip/Entry.h"
#include "unzip/FileSystem.h"

namespace unzip {

enum class ArchiveError {
  None,
  CannotOpen,
  ReadFailed,
  NoEndRecord,              // no end-of-central-directory record: not an archive
  MultiDisk,                // spanned archives are not supported
  BadZip64Record,           // a ZIP64 locator without a usable ZIP64 end record
  DirectoryOutsideFile,     // the central directory does not fit the file
  TooManyEntries,           // the entry count is more than the directory can hold
  BadDirectory,             // a malformed central record, or a count that disagrees
  OverlappingEntries,       // two entries' data overlap, or run into the directory
  TargetUnavailable,        // the target folder cannot be made (set by the extractor)
};
const char* Describe(ArchiveError error);

struct ArchiveIndex {
  ArchiveError error = ArchiveError::None;
  std::string detail;       // what exactly was wrong, for the report
  std::vector<Entry> entries;
};

// The central directory is authoritative: entries come from it alone, in its order.
// Allocation is bounded by the file's real size, never by a count or size the archive claims.
ArchiveIndex ReadArchiveIndex(ArchiveFile& file);

}  // namespace unzip
