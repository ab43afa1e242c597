#pragma once
// What the readers of an archive's records share: exact reads, the overflow-free bound test,
// and a refusal that says what exactly was wrong.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "unzip/ArchiveError.h"
#include "unzip/FileSystem.h"
#include "unzip/LittleEndian.h"

namespace unzip {

inline ArchiveError Why(ArchiveError error, std::string text, std::string* detail) {
  *detail = std::move(text);
  return error;
}

// All `size` bytes at `offset`, or false: a short read is as bad as a failed one here.
inline bool ReadExact(ArchiveFile& file, uint64_t offset, void* buffer, size_t size) {
  std::string error;
  std::optional<size_t> got = file.ReadAt(offset, buffer, size, &error);
  return got && *got == size;
}

inline std::optional<uint32_t> ReadU32(ArchiveFile& file, uint64_t offset) {
  uint8_t bytes[4];
  if (!ReadExact(file, offset, bytes, 4)) return std::nullopt;
  return LittleEndian(bytes, 4).U32();
}

// a + b <= limit, without overflow.
inline bool FitsBelow(uint64_t a, uint64_t b, uint64_t limit) {
  return a <= limit && b <= limit - a;
}

}  // namespace unzip
