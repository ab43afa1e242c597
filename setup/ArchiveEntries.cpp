#include "setup/ArchiveEntries.h"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "unzip/Format.h"
#include "winlib/Owner.h"

namespace {

using namespace unzip::format;

uint64_t Read(const unsigned char* at, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

bool ReadAt(HANDLE file, uint64_t offset, unsigned char* to, DWORD size) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  DWORD got = 0;
  return ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
         ::ReadFile(file, to, size, &got, nullptr) && got == size;
}

uint32_t Clamp(uint64_t count) {
  return static_cast<uint32_t>(std::min<uint64_t>(count, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

uint32_t ArchiveEntryCount(const std::string& path) {
  winlib::FileHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size;
  if (!file || !::GetFileSizeEx(file.get(), &size) ||
      size.QuadPart < static_cast<LONGLONG>(kEndRecordSize)) {
    return 0;
  }
  uint64_t fileSize = static_cast<uint64_t>(size.QuadPart);
  size_t tail = static_cast<size_t>(std::min<uint64_t>(fileSize, kEndRecordSearchSpan));
  std::vector<unsigned char> buffer(tail);
  uint64_t tailStart = fileSize - tail;
  if (!ReadAt(file.get(), tailStart, buffer.data(), static_cast<DWORD>(tail))) return 0;

  // The last record whose comment length reaches exactly to the end of the file: a comment
  // may itself hold the signature's bytes.
  for (size_t at = tail - kEndRecordSize + 1; at-- > 0;) {
    const unsigned char* end = buffer.data() + at;
    if (Read(end, 4) != kEndRecordSignature ||
        at + kEndRecordSize + Read(end + end_record::kCommentLength, 2) != tail) {
      continue;
    }
    uint64_t entries = Read(end + end_record::kEntries, 2);
    if (entries != kZip64Marker16 && Read(end + end_record::kDirectoryOffset, 4) != kZip64Marker32) {
      return Clamp(entries);
    }
    // Full fields: the real count is in the ZIP64 end record, which the locator before this
    // record points at.
    uint64_t endOffset = tailStart + at;
    if (endOffset < kZip64LocatorSize) return Clamp(entries);
    unsigned char locator[kZip64LocatorSize];
    unsigned char zip64End[kZip64EndRecordSize];
    if (!ReadAt(file.get(), endOffset - kZip64LocatorSize, locator, sizeof locator) ||
        Read(locator, 4) != kZip64LocatorSignature ||
        !ReadAt(file.get(), Read(locator + zip64_locator::kRecordOffset, 8), zip64End,
                sizeof zip64End) ||
        Read(zip64End, 4) != kZip64EndRecordSignature) {
      return Clamp(entries);
    }
    return Clamp(Read(zip64End + zip64_end_record::kEntries, 8));
  }
  return 0;
}
