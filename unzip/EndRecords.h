#pragma once
// The end of an archive: the end-of-central-directory record, found by scanning back from
// the end of the file, and the ZIP64 end record it leads to. The engine's reader starts
// from here, and Setup sizes its progress bar by the same scan before any archive is
// extracted, so both take the same files for archives (a prefix, bytes after the comment).

#include <cstdint>
#include <string>

#include "unzip/ArchiveError.h"
#include "unzip/FileSystem.h"

namespace unzip {

// What the end records say of the central directory, the ZIP64 values where there are some.
struct EndRecords {
  uint64_t position = 0;     // where the end record (or the ZIP64 end record) starts
  uint64_t entryCount = 0;
  uint64_t directorySize = 0;
  uint64_t directoryOffset = 0;
  bool zip64 = false;
  uint64_t shift = 0;        // bytes prepended to the archive, when the ZIP64 records show it
};

// Reads the end records of `file` into *records; an error (with what exactly in *detail)
// when there are none or they cannot be trusted. Reads at most the last 128 KiB or so and
// the ZIP64 records, never the central directory.
ArchiveError ReadEndRecords(ArchiveFile& file, EndRecords* records, std::string* detail);

}  // namespace unzip
