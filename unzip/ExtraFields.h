#pragma once
// The extra fields the engine reads: ZIP64 sizes and offset, NTFS and extended timestamps,
// and the Info-ZIP Unicode path.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "unzip/FileSystem.h"
#include "unzip/Format.h"
#include "unzip/LittleEndian.h"

namespace unzip {

// Calls visit(id, body) for each record of an extra-field block. Returns false when a
// record's declared length runs past the block (a malformed block); a few trailing bytes
// too short for a record header are padding some writers leave and are accepted.
template <typename Visit>
bool ForEachExtraField(std::string_view block, Visit&& visit) {
  LittleEndian in(reinterpret_cast<const uint8_t*>(block.data()), block.size());
  while (in.remaining() >= 4) {
    uint16_t id = in.U16();
    uint16_t length = in.U16();
    std::string_view body = in.Bytes(length);
    if (!in.ok()) return false;
    visit(id, body);
  }
  return true;
}

// The 64-bit values of a ZIP64 field. The field holds, in this order, only those of the
// uncompressed size, compressed size and header offset whose 32-bit fields are set to
// 0xFFFFFFFF. Returns false when a value that is needed is missing.
struct Zip64Needs {
  bool size = false, compressedSize = false, offset = false;
};
bool ReadZip64Field(std::string_view body, Zip64Needs needs, uint64_t* size,
                    uint64_t* compressedSize, uint64_t* offset);

// Modification time from an NTFS field (tag 1: modified, accessed, created), if present.
std::optional<Ticks> NtfsModifiedTime(std::string_view body);
// Modification time from an extended-timestamp field (flag bit 0, Unix seconds), if present
// and complete.
std::optional<Ticks> ExtendedTimestampModifiedTime(std::string_view body);
// The UTF-8 name of a Unicode path field, but only when the field describes the name that
// stands in the same header (its CRC-32 of that name matches): a stale field is ignored.
std::optional<std::string> UnicodePathName(std::string_view body, std::string_view headerName);

}  // namespace unzip
