#pragma once
// One archive entry as the central directory describes it.

#include <cstdint>
#include <string_view>

#include "unzip/FileSystem.h"

namespace unzip {

// Where an entry's modification time came from. The kind matters to update mode: only a DOS
// time has 2-second steps and a local-time reading.
enum class TimeSource : uint8_t { Ntfs, ExtendedTimestamp, Dos, None };

struct EntryTime {
  TimeSource source = TimeSource::None;
  Ticks utc = 0;
};

// What an entry's attributes make it, read by the system that wrote them (Unix mode bits, or
// the DOS folder attribute).
struct EntryAttributes {
  bool folder = false;  // only for an entry that holds no data
  bool link = false;
};
EntryAttributes ReadEntryAttributes(uint16_t versionMadeBy, uint32_t externalAttributes,
                                    uint64_t size);

// The names are views of the names that the EntryList holding the entry keeps, each once.
struct Entry {
  std::string_view rawName;  // the header's name bytes
  std::string_view name;     // decoded to UTF-8 (empty when undecodable, see nameValid)
  uint64_t compressedSize = 0;
  uint64_t size = 0;
  uint64_t localOffset = 0;  // already corrected for bytes prepended to the archive
  // The first byte that belongs to something else (the next entry's local header or the
  // central directory): this entry's header, data and descriptor must end at or before it.
  uint64_t limit = 0;
  EntryTime time;      // from the NTFS or extended-timestamp field, when present
  uint32_t index = 0;  // position in the central directory
  uint32_t crc32 = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t dosTime = 0;  // with dosDate, read only when time.source is Dos
  uint16_t dosDate = 0;
  EntryAttributes attributes;
  bool nameValid = true;   // false for a name flagged UTF-8 that is not valid UTF-8
  bool extraValid = true;  // false when the extra-field block is malformed

  bool IsDirectory() const;
  bool IsSymbolicLink() const { return attributes.link; }
};

}  // namespace unzip
