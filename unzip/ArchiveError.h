#pragma once
// Why an archive was refused as a whole: the reader's verdict on its end records and central
// directory, and the extractor's on the target folder.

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

}  // namespace unzip
