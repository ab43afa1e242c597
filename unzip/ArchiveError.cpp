#include "unzip/ArchiveError.h"

namespace unzip {

const char* Describe(ArchiveError error) {
  switch (error) {
    case ArchiveError::None: return "no error";
    case ArchiveError::CannotOpen: return "the archive cannot be opened";
    case ArchiveError::ReadFailed: return "the archive cannot be read";
    case ArchiveError::NoEndRecord: return "not a ZIP archive (no end of central directory record)";
    case ArchiveError::MultiDisk: return "archives spanning several disks are not supported";
    case ArchiveError::BadZip64Record: return "the ZIP64 end record is missing or damaged";
    case ArchiveError::DirectoryOutsideFile: return "the central directory does not fit the file";
    case ArchiveError::TooManyEntries: return "the entry count is larger than the central directory can hold";
    case ArchiveError::BadDirectory: return "the central directory is damaged";
    case ArchiveError::OverlappingEntries: return "entries overlap each other";
    case ArchiveError::TargetUnavailable: return "the target folder cannot be made";
  }
  return "damaged archive";
}

}  // namespace unzip
