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
    if (LittleEndian(tail.data() + i, 4).U32() != kEndRecordSignature) continue;
    uint16_t commentLength = LittleEndian(tail.data() + i + end_record::kCommentLength, 2).U16();
    if (tail.size() - i - kEndRecordSize >= commentLength) return *tailStart + i;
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
  bool AgreesWith(const EndRecord& zip64) const {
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

// What the end records say of the central directory, and where it really is.
struct Directory {
  EndRecord record;
  bool zip64 = false;
  uint64_t shift = 0;  // bytes prepended to the archive after it was written
  uint64_t start = 0;  // where the directory starts in the file, once located
};

// Replaces the end record's values with the ZIP64 end record's when there is one. A ZIP64
// locator stands directly before the end record; one found anywhere else (in a comment, in a
// name) is not one. Even there, four bytes of a name can look like one: a locator that leads
// to no ZIP64 record is ignored unless the end record needs it.
ArchiveError ReadZip64IfAny(ArchiveFile& file, const StoredEndRecord& end, Directory* directory,
                            std::string* detail) {
  bool hasLocator = end.position >= kZip64LocatorSize &&
                    ReadU32(file, end.position - kZip64LocatorSize) == kZip64LocatorSignature;
  if (!hasLocator) {
    if (end.NeedsZip64()) return Why(ArchiveError::BadZip64Record, "no ZIP64 locator", detail);
    return ArchiveError::None;
  }
  EndRecord record64 = directory->record;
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
  directory->zip64 = true;
  directory->record = record64;
  directory->shift = shift;
  return ArchiveError::None;
}

// The entry count and the directory's declared size and place, from the end records.
ArchiveError ReadEndRecords(ArchiveFile& file, Directory* directory, std::string* detail) {
  std::vector<uint8_t> tail;
  uint64_t tailStart = 0;
  std::optional<uint64_t> endPosition = FindEndRecord(file, tail, &tailStart);
  if (!endPosition) return Why(ArchiveError::NoEndRecord, {}, detail);
  StoredEndRecord end = ParseEndRecord(tail.data() + (*endPosition - tailStart), *endPosition);
  directory->record = {end.position, end.entries, end.directorySize, end.directoryOffset};
  if (ArchiveError error = ReadZip64IfAny(file, end, directory, detail);
      error != ArchiveError::None) {
    return error;
  }
  if (!directory->zip64) {
    if (end.disk != 0 || end.directoryDisk != 0) return Why(ArchiveError::MultiDisk, {}, detail);
    if (end.entriesOnDisk != end.entries) {
      return Why(ArchiveError::BadDirectory, "entry counts disagree", detail);
    }
  }
  return ArchiveError::None;
}

// Where the directory really starts: at its declared offset, or, when bytes were prepended
// to the archive (a self-extractor stub), directly before the end records; that sets the
// shift of every stored offset.
ArchiveError LocateDirectory(ArchiveFile& file, Directory* directory, std::string* detail) {
  const EndRecord& record = directory->record;
  if (directory->shift == 0 &&
      FitsBelow(record.directoryOffset, record.directorySize, record.position) &&
      ReadU32(file, record.directoryOffset) == kCentralHeaderSignature) {
    directory->start = record.directoryOffset;
  } else {
    if (record.directorySize > record.position) {
      return Why(ArchiveError::DirectoryOutsideFile, {}, detail);
    }
    uint64_t start = record.position - record.directorySize;
    if (start < record.directoryOffset || ReadU32(file, start) != kCentralHeaderSignature) {
      return Why(ArchiveError::DirectoryOutsideFile, {}, detail);
    }
    if (directory->zip64 && start - record.directoryOffset != directory->shift) {
      return Why(ArchiveError::DirectoryOutsideFile, "inconsistent prefix", detail);
    }
    directory->start = start;
    directory->shift = start - record.directoryOffset;
  }
  if (!FitsBelow(directory->start, record.directorySize, file.Size())) {
    return Why(ArchiveError::DirectoryOutsideFile, {}, detail);
  }
  return ArchiveError::None;
}

// The extra fields this reader takes from a central record, first of each kind.
struct CentralExtras {
  bool haveZip64 = false;
  std::optional<std::string> unicodePath;
  std::optional<Ticks> ntfs, extended;
};

// Reads `extra` of the record named `name`; the ZIP64 field's values go into *e, as does
// whether the block is well formed.
CentralExtras ReadCentralExtras(std::string_view extra, std::string_view name,
                                const Zip64Needs& needs, Entry* e) {
  CentralExtras found;
  e->extraValid = ForEachExtraField(extra, [&](uint16_t id, std::string_view body) {
    switch (id) {
      case kExtraZip64:
        if (!found.haveZip64) {
          found.haveZip64 = true;
          e->zip64 = true;
          if (!ReadZip64Field(body, needs, &e->size, &e->compressedSize, &e->localOffset)) {
            found.haveZip64 = false;
          }
        }
        break;
      case kExtraNtfs:
        if (!found.ntfs) found.ntfs = NtfsModifiedTime(body);
        break;
      case kExtraExtendedTimestamp:
        if (!found.extended) found.extended = ExtendedTimestampModifiedTime(body);
        break;
      case kExtraUnicodePath:
        if (!found.unicodePath) found.unicodePath = UnicodePathName(body, name);
        break;
    }
  });
  return found;
}

// One central record at the cursor into *e, its offset moved by `shift`. A damaged extra
// block costs the entry (the extractor reports it), unless the values that place the entry
// in the file are missing: then no entry can be checked for overlap.
ArchiveError ReadCentralRecord(LittleEndian& in, uint32_t index, uint64_t shift, Entry* e,
                               std::string* detail) {
  std::string where = "entry " + std::to_string(index + 1);
  if (in.U32() != kCentralHeaderSignature) {
    return Why(ArchiveError::BadDirectory, where + ": no central header signature", detail);
  }
  e->index = index;
  e->versionMadeBy = in.U16();
  in.U16();  // version needed
  e->flags = in.U16();
  e->method = in.U16();
  e->dosTime = in.U16();
  e->dosDate = in.U16();
  e->crc32 = in.U32();
  uint32_t compressed32 = in.U32();
  uint32_t size32 = in.U32();
  uint16_t nameLength = in.U16();
  uint16_t extraLength = in.U16();
  uint16_t commentLength = in.U16();
  in.U16();  // disk number start: single-disk archives only, checked with the end records
  in.U16();  // internal attributes
  e->externalAttributes = in.U32();
  uint32_t offset32 = in.U32();
  std::string_view name = in.Bytes(nameLength);
  std::string_view extra = in.Bytes(extraLength);
  in.Skip(commentLength);
  if (!in.ok()) return Why(ArchiveError::BadDirectory, where + ": runs past the directory", detail);

  e->rawName = std::string(name);
  e->compressedSize = compressed32;
  e->size = size32;
  e->localOffset = offset32;
  Zip64Needs needs{size32 == kZip64Marker32, compressed32 == kZip64Marker32,
                   offset32 == kZip64Marker32};
  CentralExtras found = ReadCentralExtras(extra, name, needs, e);
  if ((needs.size || needs.compressedSize || needs.offset) && !found.haveZip64) {
    return Why(ArchiveError::BadDirectory, where + ": ZIP64 values missing", detail);
  }
  if (!FitsBelow(e->localOffset, shift, UINT64_MAX)) {
    return Why(ArchiveError::DirectoryOutsideFile, where, detail);
  }
  e->localOffset += shift;

  std::optional<std::string> decoded =
      DecodeEntryName(name, (e->flags & kFlagUtf8) != 0, found.unicodePath);
  e->nameValid = decoded.has_value();
  if (decoded) e->name = std::move(*decoded);
  if (found.ntfs) {
    e->time = {TimeSource::Ntfs, *found.ntfs};
  } else if (found.extended) {
    e->time = {TimeSource::ExtendedTimestamp, *found.extended};
  } else {
    e->time = {TimeSource::Dos, 0};  // resolved against local time when it is needed
  }
  return ArchiveError::None;
}

// Every record of the directory, which must hold exactly the count the end records give.
ArchiveError ReadCentralRecords(const std::vector<uint8_t>& bytes, const Directory& directory,
                                std::vector<Entry>* entries, std::string* detail) {
  entries->reserve(static_cast<size_t>(directory.record.entryCount));
  LittleEndian in(bytes.data(), bytes.size());
  for (uint64_t i = 0; i < directory.record.entryCount; ++i) {
    Entry e;
    ArchiveError error =
        ReadCentralRecord(in, static_cast<uint32_t>(i), directory.shift, &e, detail);
    if (error != ArchiveError::None) return error;
    entries->push_back(std::move(e));
  }
  if (in.remaining() != 0) {
    return Why(ArchiveError::BadDirectory, "more records than the entry count says", detail);
  }
  return ArchiveError::None;
}

// Each entry must end before the next one starts, and the last before the directory. The
// smallest extent an entry can have is its fixed local header and its compressed data;
// the extractor checks the real extent once it has read the local header. Sets each
// entry's limit.
ArchiveError CheckExtents(std::vector<Entry>& entries, uint64_t directoryStart,
                          std::string* detail) {
  std::vector<uint32_t> order(entries.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return entries[a].localOffset < entries[b].localOffset;
  });
  for (size_t k = 0; k < order.size(); ++k) {
    Entry& e = entries[order[k]];
    uint64_t next = k + 1 < order.size() ? entries[order[k + 1]].localOffset : directoryStart;
    if (!FitsBelow(e.localOffset, kLocalHeaderSize, next) ||
        !FitsBelow(e.localOffset + kLocalHeaderSize, e.compressedSize, next)) {
      return Why(ArchiveError::OverlappingEntries,
                 "entry " + std::to_string(e.index + 1) + " runs into the next", detail);
    }
    e.limit = next;
  }
  return ArchiveError::None;
}

ArchiveError ReadIndex(ArchiveFile& file, std::vector<Entry>* entries, std::string* detail) {
  Directory directory;
  if (ArchiveError error = ReadEndRecords(file, &directory, detail); error != ArchiveError::None) {
    return error;
  }
  const EndRecord& record = directory.record;
  if (record.entryCount == 0) {
    if (record.directorySize != 0) {
      return Why(ArchiveError::BadDirectory, "entries without a count", detail);
    }
    return ArchiveError::None;
  }
  if (record.directorySize / kCentralHeaderSize < record.entryCount) {
    return Why(ArchiveError::TooManyEntries, std::to_string(record.entryCount) + " entries",
               detail);
  }
  if (ArchiveError error = LocateDirectory(file, &directory, detail); error != ArchiveError::None) {
    return error;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(record.directorySize));
  if (!ReadExact(file, directory.start, bytes.data(), bytes.size())) {
    return Why(ArchiveError::ReadFailed, "central directory", detail);
  }
  if (ArchiveError error = ReadCentralRecords(bytes, directory, entries, detail);
      error != ArchiveError::None) {
    return error;
  }
  return CheckExtents(*entries, directory.start, detail);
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
  ArchiveIndex index;
  index.error = ReadIndex(file, &index.entries, &index.detail);
  if (index.error != ArchiveError::None) index.entries.clear();
  return index;
}

}  // namespace unzip
