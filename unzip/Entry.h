#pragma once
// One archive entry as the central directory describes it.

#include <cstdint>
#include <string>

#include "unzip/FileSystem.h"

namespace unzip {

// Where an entry's modification time came from. The kind matters to update mode: only a DOS
// time has 2-second steps and a local-time reading.
enum class TimeSource { Ntfs, ExtendedTimestamp, Dos, None };

struct EntryTime {
  TimeSource source = TimeSource::None;
  Ticks utc = 0;
};

struct Entry {
  uint32_t index = 0;            // position in the central directory
  std::string rawName;           // the header's name bytes
  std::string name;              // decoded to UTF-8 (empty when undecodable, see nameValid)
  bool nameValid = true;         // false for a name flagged UTF-8 that is not valid UTF-8
  uint16_t versionMadeBy = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t dosTime = 0;
  uint16_t dosDate = 0;
  uint32_t crc32 = 0;
  uint64_t compressedSize = 0;
  uint64_t size = 0;
  uint64_t localOffset = 0;      // already corrected for bytes prepended to the archive
  uint32_t externalAttributes = 0;
  bool extraValid = true;        // false when the extra-field block is malformed
  bool zip64 = false;            // the central record carries a ZIP64 extra field
  EntryTime time;                // from the NTFS or extended-timestamp field, when present
  // The first byte that belongs to something else (the next entry's local header or the
  // central directory): this entry's header, data and descriptor must end at or before it.
  uint64_t limit = 0;

  bool IsDirectory() const;
  bool IsSymbolicLink() const;
};

}  // namespace unzip
