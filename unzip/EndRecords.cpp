#include "unzip/EndRecords.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "unzip/ArchiveBytes.h"
#include "unzip/Format.h"
#include "unzip/LittleEndian.h"

namespace unzip {
namespace {

using namespace format;

// Finds the end record by scanning back from the end of the file. A candidate counts only
// when its comment fits the bytes after it; trailing bytes after the comment are tolerated
// (some tools append them). Local headers are never used to guess an archive.
std::optional<uint64_t> FindEndRecord(ArchiveFile& file, std::vector<uint8_t>& tail,
                                      uint64_t* tailStart) {
  uint64_t size = file.Size();
  if (size < kEndRecordSize) return std::nullopt;
  uint64_t span = std::min<uint64_t>(size, kEndRecordSearchSpan + 0x10000);
  tail.resize(static_cast<size_t>(span));
  *tailStart = size - span;
  if (!ReadExact(file, *tailStart, tail.data(), tail.size())) return std::nullopt;
  for (size_t i = tail.size() - kEndRecordSize + 1; i-- > 0;) {
    if (LittleEndian(tail.data() + i, 4).U32() != kEndRecordSignature) continue;
    uint16_t commentLength = LittleEndian(tail.data() + i + end_record::kCommentLength, 2).U16();
    if (tail.size() - i - kEndRecordSize >= commentLength) return *tailStart + i;
  }
  return std::nullopt;
}

// Reads the ZIP64 end record that the locator at `locatorPosition` points to. When bytes
// were prepended to the archive, the record is found directly before the locator instead and
// *shift says by how much the stored offsets are off.
ArchiveError ReadZip64End(ArchiveFile& file, uint64_t locatorPosition, EndRecords* record,
                          uint64_t* shift, std::string* detail) {
  uint8_t locatorBytes[kZip64LocatorSize];
  if (!ReadExact(file, locatorPosition, locatorBytes, sizeof locatorBytes)) {
    return Why(ArchiveError::ReadFailed, "ZIP64 locator", detail);
  }
  LittleEndian locator(locatorBytes, sizeof locatorBytes);
  locator.U32();
  uint32_t recordDisk = locator.U32();
  uint64_t declared = locator.U64();
  uint32_t diskCount = locator.U32();
  if (recordDisk != 0 || diskCount > 1) return Why(ArchiveError::MultiDisk, {}, detail);
  if (locatorPosition < kZip64EndRecordSize) return Why(ArchiveError::BadZip64Record, {}, detail);
  uint64_t position = declared;
  if (declared >= locatorPosition || ReadU32(file, declared) != kZip64EndRecordSignature) {
    // Where the record is when it has no extensible data and bytes were prepended.
    position = locatorPosition - kZip64EndRecordSize;
    if (position < declared || ReadU32(file, position) != kZip64EndRecordSignature) {
      return Why(ArchiveError::BadZip64Record, "no ZIP64 end record where the locator points", detail);
    }
    *shift = position - declared;
  }
  uint8_t recordBytes[kZip64EndRecordSize];
  if (!FitsBelow(position, kZip64EndRecordSize, locatorPosition) ||
      !ReadExact(file, position, recordBytes, sizeof recordBytes)) {
    return Why(ArchiveError::BadZip64Record, "ZIP64 end record runs into its locator", detail);
  }
  LittleEndian in(recordBytes, sizeof recordBytes);
  in.U32();
  uint64_t recordSize = in.U64();
  in.Skip(4);  // versions
  uint32_t disk64 = in.U32();
  uint32_t directoryDisk64 = in.U32();
  uint64_t entriesOnDisk64 = in.U64();
  record->entryCount = in.U64();
  record->directorySize = in.U64();
  record->directoryOffset = in.U64();
  record->position = position;
  if (recordSize < kZip64EndRecordSize - 12 ||
      !FitsBelow(position + 12, recordSize, locatorPosition)) {
    return Why(ArchiveError::BadZip64Record, "ZIP64 end record size", detail);
  }
  if (disk64 != 0 || directoryDisk64 != 0) return Why(ArchiveError::MultiDisk, {}, detail);
  if (entriesOnDisk64 != record->entryCount) {
    return Why(ArchiveError::BadZip64Record, "entry counts of the ZIP64 end record disagree", detail);
  }
  return ArchiveError::None;
}

// The end record's fields as stored; in a ZIP64 archive some hold markers.
struct StoredEndRecord {
  uint64_t position = 0;
  uint16_t disk = 0;
  uint16_t directoryDisk = 0;
  uint16_t entriesOnDisk = 0;
  uint16_t entries = 0;
  uint32_t directorySize = 0;
  uint32_t directoryOffset = 0;

  bool NeedsZip64() const {
    return entries == kZip64Marker16 || directorySize == kZip64Marker32 ||
           directoryOffset == kZip64Marker32;
  }
  // A 32-bit field either says "see the ZIP64 record" or holds the same value; a writer
  // that filled in something else left two records that contradict each other.
  bool AgreesWith(const EndRecords& zip64) const {
    return (entries == kZip64Marker16 || entries == zip64.entryCount) &&
           (directorySize == kZip64Marker32 || directorySize == zip64.directorySize) &&
           (directoryOffset == kZip64Marker32 || directoryOffset == zip64.directoryOffset);
  }
};

StoredEndRecord ParseEndRecord(const uint8_t* data, uint64_t position) {
  LittleEndian in(data, kEndRecordSize);
  in.U32();
  StoredEndRecord end;
  end.position = position;
  end.disk = in.U16();
  end.directoryDisk = in.U16();
  end.entriesOnDisk = in.U16();
  end.entries = in.U16();
  end.directorySize = in.U32();
  end.directoryOffset = in.U32();
  return end;
}

// Replaces the end record's values with the ZIP64 end record's when there is one. A ZIP64
// locator stands directly before the end record; one found anywhere else (in a comment, in a
// name) is not one. Even there, four bytes of a name can look like one: a locator that leads
// to no ZIP64 record is ignored unless the end record needs it.
ArchiveError ReadZip64IfAny(ArchiveFile& file, const StoredEndRecord& end, EndRecords* records,
                            std::string* detail) {
  bool hasLocator = end.position >= kZip64LocatorSize &&
                    ReadU32(file, end.position - kZip64LocatorSize) == kZip64LocatorSignature;
  if (!hasLocator) {
    if (end.NeedsZip64()) return Why(ArchiveError::BadZip64Record, "no ZIP64 locator", detail);
    return ArchiveError::None;
  }
  EndRecords record64 = *records;
  uint64_t shift = 0;
  std::string why;
  ArchiveError error =
      ReadZip64End(file, end.position - kZip64LocatorSize, &record64, &shift, &why);
  if (error != ArchiveError::None) {
    if (end.NeedsZip64()) return Why(error, why, detail);
    return ArchiveError::None;
  }
  if (!end.AgreesWith(record64)) {
    return Why(ArchiveError::BadZip64Record, "the end record and the ZIP64 end record disagree",
               detail);
  }
  record64.zip64 = true;
  record64.shift = shift;
  *records = record64;
  return ArchiveError::None;
}

}  // namespace

ArchiveError ReadEndRecords(ArchiveFile& file, EndRecords* records, std::string* detail) {
  *records = {};
  std::vector<uint8_t> tail;
  uint64_t tailStart = 0;
  std::optional<uint64_t> endPosition = FindEndRecord(file, tail, &tailStart);
  if (!endPosition) return Why(ArchiveError::NoEndRecord, {}, detail);
  StoredEndRecord end = ParseEndRecord(tail.data() + (*endPosition - tailStart), *endPosition);
  records->position = end.position;
  records->entryCount = end.entries;
  records->directorySize = end.directorySize;
  records->directoryOffset = end.directoryOffset;
  if (ArchiveError error = ReadZip64IfAny(file, end, records, detail);
      error != ArchiveError::None) {
    return error;
  }
  if (!records->zip64) {
    if (end.disk != 0 || end.directoryDisk != 0) return Why(ArchiveError::MultiDisk, {}, detail);
    if (end.entriesOnDisk != end.entries) {
      return Why(ArchiveError::BadDirectory, "entry counts disagree", detail);
    }
  }
  return ArchiveError::None;
}

}  // namespace unzip
