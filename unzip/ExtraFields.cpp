#include "unzip/ExtraFields.h"

#include <zlib.h>

namespace unzip {

bool ReadZip64Field(std::string_view body, Zip64Needs needs, uint64_t* size,
                    uint64_t* compressedSize, uint64_t* offset) {
  LittleEndian in(reinterpret_cast<const uint8_t*>(body.data()), body.size());
  if (needs.size) *size = in.U64();
  if (needs.compressedSize) *compressedSize = in.U64();
  if (needs.offset) *offset = in.U64();
  return in.ok();
}

std::optional<Ticks> NtfsModifiedTime(std::string_view body) {
  LittleEndian in(reinterpret_cast<const uint8_t*>(body.data()), body.size());
  in.Skip(4);  // reserved
  while (in.ok() && in.remaining() >= 4) {
    uint16_t tag = in.U16();
    uint16_t length = in.U16();
    std::string_view attribute = in.Bytes(length);
    if (!in.ok()) return std::nullopt;
    if (tag == format::kNtfsTagTimes && length >= 24) {
      LittleEndian times(reinterpret_cast<const uint8_t*>(attribute.data()), attribute.size());
      uint64_t modified = times.U64();
      // FILETIME is unsigned; beyond the signed range it is no real time.
      if (modified == 0 || modified > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
      return static_cast<Ticks>(modified);
    }
  }
  return std::nullopt;
}

std::optional<Ticks> ExtendedTimestampModifiedTime(std::string_view body) {
  LittleEndian in(reinterpret_cast<const uint8_t*>(body.data()), body.size());
  uint8_t flags = in.U8();
  if (!in.ok() || (flags & 1) == 0) return std::nullopt;
  auto seconds = static_cast<int32_t>(in.U32());
  if (!in.ok()) return std::nullopt;
  return (static_cast<Ticks>(seconds) + kUnixEpochSeconds) * kTicksPerSecond;
}

std::optional<std::string> UnicodePathName(std::string_view body, std::string_view headerName) {
  LittleEndian in(reinterpret_cast<const uint8_t*>(body.data()), body.size());
  uint8_t version = in.U8();
  uint32_t nameCrc = in.U32();
  if (!in.ok() || version != 1) return std::nullopt;
  uLong crc = ::crc32(0L, reinterpret_cast<const Bytef*>(headerName.data()),
                      static_cast<uInt>(headerName.size()));
  if (crc != nameCrc) return std::nullopt;
  return std::string(in.Bytes(in.remaining()));
}

}  // namespace unzip
