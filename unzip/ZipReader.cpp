#include "unzip/ZipReader.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "unzip/EntryName.h"
#include "unzip/EntryTime.h"
#include "unzip/ExtraFields.h"
#include "unzip/Format.h"
#include "unzip/LittleEndian.h"

namespace unzip {
namespace {

using namespace format;

struct EndRecord {
  uint64_t position = 0;     // where the end record (or the ZIP64 end record) starts
  uint64_t entryCount = 0;
  uint64_t directorySize = 0;
  uint64_t directoryOffset = 0;
};

ArchiveError Why(ArchiveError error, std::string text, std::string* detail) {
  *detail = std::move(text);
  return error;
}

ArchiveIndex Fail(ArchiveError error, std::string detail) {
  ArchiveIndex index;
  index.error = error;
  index.detail = std::move(detail);
  return index;
}

bool ReadExact(ArchiveFile& file, uint64_t offset, void* buffer, size_t size) {
  std::string error;
  std::optional<size_t> got = file.ReadAt(offset, buffer, size, &error);
  return got && *got == size;
}

std::optional<uint32_t> ReadU32(ArchiveFile& file, uint64_t offset) {
  uint8_t bytes[4];
  if (!ReadExact(file, offset, bytes, 4)) return std::nullopt;
  return LittleEndian(bytes, 4).U32();
}

// a + b <= limit, without overflow.
bool FitsBelow(uint64_t a, uint64_t b, uint64_t limit) { return a <= limit && b <= limit - a; }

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
    LittleEndian in(tail.data() + i, tail.size() - i);
    if (in.U32() != kEndRecordSignature) continue;
    in.Skip(16);
    uint16_t commentLength = in.U16();
    if (in.remaining() >= commentLength) return *tailStart + i;
  }
  return std::nullopt;
}

// Reads the ZIP64 end record that the locator at `locatorPosition` points to. When bytes
// were prepended to the archive, the record is found directly before the locator instead and
// *shift says by how much the stored offsets are off.
ArchiveError ReadZip64End(ArchiveFile& file, uint64_t locatorPosition, EndRecord* record,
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

}  // namespace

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

ArchiveIndex ReadArchiveIndex(ArchiveFile& file) {
  const uint64_t fileSize = file.Size();
  std::vector<uint8_t> tail;
  uint64_t tailStart = 0;
  std::optional<uint64_t> endPosition = FindEndRecord(file, tail, &tailStart);
  if (!endPosition) return Fail(ArchiveError::NoEndRecord, {});

  LittleEndian end(tail.data() + (*endPosition - tailStart), kEndRecordSize);
  end.U32();
  uint16_t disk = end.U16();
  uint16_t directoryDisk = end.U16();
  uint16_t entriesOnDisk = end.U16();
  uint16_t entries16 = end.U16();
  uint32_t directorySize32 = end.U32();
  uint32_t directoryOffset32 = end.U32();

  EndRecord record{*endPosition, entries16, directorySize32, directoryOffset32};
  uint64_t shift = 0;  // bytes prepended to the archive after it was written

  // A ZIP64 locator stands directly before the end record; one found anywhere else (in a
  // comment, in a name) is not one. Even there, four bytes of a name can look like one: a
  // locator that leads to no ZIP64 record is ignored unless the end record needs it.
  bool zip64 = false;
  bool needsZip64 = entries16 == kZip64Marker16 || directorySize32 == kZip64Marker32 ||
                    directoryOffset32 == kZip64Marker32;
  if (*endPosition >= kZip64LocatorSize &&
      ReadU32(file, *endPosition - kZip64LocatorSize) == kZip64LocatorSignature) {
    EndRecord record64 = record;
    std::string detail;
    ArchiveError error = ReadZip64End(file, *endPosition - kZip64LocatorSize, &record64, &shift, &detail);
    if (error == ArchiveError::None) {
      zip64 = true;
      record = record64;
      // A 32-bit field either says "see the ZIP64 record" or holds the same value; a writer
      // that filled in something else left two records that contradict each other.
      if ((entries16 != kZip64Marker16 && entries16 != record.entryCount) ||
          (directorySize32 != kZip64Marker32 && directorySize32 != record.directorySize) ||
          (directoryOffset32 != kZip64Marker32 && directoryOffset32 != record.directoryOffset)) {
        return Fail(ArchiveError::BadZip64Record, "the end record and the ZIP64 end record disagree");
      }
    } else if (needsZip64) {
      return Fail(error, detail);
    } else {
      shift = 0;
    }
  } else if (needsZip64) {
    return Fail(ArchiveError::BadZip64Record, "no ZIP64 locator");
  }
  if (!zip64) {
    if (disk != 0 || directoryDisk != 0) return Fail(ArchiveError::MultiDisk, {});
    if (entriesOnDisk != entries16) return Fail(ArchiveError::BadDirectory, "entry counts disagree");
  }

  if (record.entryCount == 0) {
    if (record.directorySize != 0) return Fail(ArchiveError::BadDirectory, "entries without a count");
    return {};
  }
  if (record.directorySize / kCentralHeaderSize < record.entryCount) {
    return Fail(ArchiveError::TooManyEntries, std::to_string(record.entryCount) + " entries");
  }

  // Where the directory really starts: at its declared offset, or, when bytes were prepended
  // to the archive (a self-extractor stub), directly before the end records.
  uint64_t directoryStart;
  if (shift == 0 && FitsBelow(record.directoryOffset, record.directorySize, record.position) &&
      ReadU32(file, record.directoryOffset) == kCentralHeaderSignature) {
    directoryStart = record.directoryOffset;
  } else {
    if (record.directorySize > record.position) {
      return Fail(ArchiveError::DirectoryOutsideFile, {});
    }
    directoryStart = record.position - record.directorySize;
    if (directoryStart < record.directoryOffset ||
        ReadU32(file, directoryStart) != kCentralHeaderSignature) {
      return Fail(ArchiveError::DirectoryOutsideFile, {});
    }
    if (zip64 && directoryStart - record.directoryOffset != shift) {
      return Fail(ArchiveError::DirectoryOutsideFile, "inconsistent prefix");
    }
    shift = directoryStart - record.directoryOffset;
  }
  if (!FitsBelow(directoryStart, record.directorySize, fileSize)) {
    return Fail(ArchiveError::DirectoryOutsideFile, {});
  }

  std::vector<uint8_t> directory(static_cast<size_t>(record.directorySize));
  if (!ReadExact(file, directoryStart, directory.data(), directory.size())) {
    return Fail(ArchiveError::ReadFailed, "central directory");
  }

  ArchiveIndex index;
  index.entries.reserve(static_cast<size_t>(record.entryCount));
  LittleEndian in(directory.data(), directory.size());
  for (uint64_t i = 0; i < record.entryCount; ++i) {
    std::string where = "entry " + std::to_string(i + 1);
    if (in.U32() != kCentralHeaderSignature) {
      return Fail(ArchiveError::BadDirectory, where + ": no central header signature");
    }
    Entry e;
    e.index = static_cast<uint32_t>(i);
    e.versionMadeBy = in.U16();
    in.U16();  // version needed
    e.flags = in.U16();
    e.method = in.U16();
    e.dosTime = in.U16();
    e.dosDate = in.U16();
    e.crc32 = in.U32();
    uint32_t compressed32 = in.U32();
    uint32_t size32 = in.U32();
    uint16_t nameLength = in.U16();
    uint16_t extraLength = in.U16();
    uint16_t commentLength = in.U16();
    in.U16();  // disk number start: single-disk archives only, checked above
    in.U16();  // internal attributes
    e.externalAttributes = in.U32();
    uint32_t offset32 = in.U32();
    std::string_view name = in.Bytes(nameLength);
    std::string_view extra = in.Bytes(extraLength);
    in.Skip(commentLength);
    if (!in.ok()) return Fail(ArchiveError::BadDirectory, where + ": runs past the directory");

    e.rawName = std::string(name);
    e.compressedSize = compressed32;
    e.size = size32;
    e.localOffset = offset32;
    Zip64Needs needs{size32 == kZip64Marker32, compressed32 == kZip64Marker32,
                     offset32 == kZip64Marker32};
    bool haveZip64 = false;
    std::optional<std::string> unicodePath;
    std::optional<Ticks> ntfs, extended;
    bool wellFormed = ForEachExtraField(extra, [&](uint16_t id, std::string_view body) {
      switch (id) {
        case kExtraZip64:
          if (!haveZip64) {
            haveZip64 = true;
            e.zip64 = true;
            if (!ReadZip64Field(body, needs, &e.size, &e.compressedSize, &e.localOffset)) {
              haveZip64 = false;
            }
          }
          break;
        case kExtraNtfs:
          if (!ntfs) ntfs = NtfsModifiedTime(body);
          break;
        case kExtraExtendedTimestamp:
          if (!extended) extended = ExtendedTimestampModifiedTime(body);
          break;
        case kExtraUnicodePath:
          if (!unicodePath) unicodePath = UnicodePathName(body, name);
          break;
      }
    });
    // A damaged extra block costs the entry (the extractor reports it), unless the values
    // that place the entry in the file are missing: then no entry can be checked for overlap.
    e.extraValid = wellFormed;
    if ((needs.size || needs.compressedSize || needs.offset) && !haveZip64) {
      return Fail(ArchiveError::BadDirectory, where + ": ZIP64 values missing");
    }
    if (!FitsBelow(e.localOffset, shift, UINT64_MAX)) {
      return Fail(ArchiveError::DirectoryOutsideFile, where);
    }
    e.localOffset += shift;

    std::optional<std::string> decoded =
        DecodeEntryName(name, (e.flags & kFlagUtf8) != 0, unicodePath);
    e.nameValid = decoded.has_value();
    if (decoded) e.name = std::move(*decoded);
    if (ntfs) {
      e.time = {TimeSource::Ntfs, *ntfs};
    } else if (extended) {
      e.time = {TimeSource::ExtendedTimestamp, *extended};
    } else {
      e.time = {TimeSource::Dos, 0};  // resolved against local time when it is needed
    }
    index.entries.push_back(std::move(e));
  }
  if (in.remaining() != 0) {
    return Fail(ArchiveError::BadDirectory, "more records than the entry count says");
  }

  // Each entry must end before the next one starts, and the last before the directory. The
  // smallest extent an entry can have is its fixed local header and its compressed data;
  // the extractor checks the real extent once it has read the local header.
  std::vector<uint32_t> order(index.entries.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return index.entries[a].localOffset < index.entries[b].localOffset;
  });
  for (size_t k = 0; k < order.size(); ++k) {
    Entry& e = index.entries[order[k]];
    uint64_t next = k + 1 < order.size() ? index.entries[order[k + 1]].localOffset : directoryStart;
    if (!FitsBelow(e.localOffset, kLocalHeaderSize, next) ||
        !FitsBelow(e.localOffset + kLocalHeaderSize, e.compressedSize, next)) {
      return Fail(ArchiveError::OverlappingEntries,
                  "entry " + std::to_string(e.index + 1) + " runs into the next");
    }
    e.limit = next;
  }
  return index;
}

}  // namespace unzip
