#include "unzip/ZipReader.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "unzip/ArchiveBytes.h"
#include "unzip/EndRecords.h"
#include "unzip/EntryName.h"
#include "unzip/EntryTime.h"
#include "unzip/ExtraFields.h"
#include "unzip/Format.h"
#include "unzip/LittleEndian.h"

namespace unzip {
namespace {

using namespace format;

// The end records, and where the central directory really starts once it is located.
struct Directory {
  EndRecords record;
  uint64_t start = 0;
};

// Where the directory really starts: at its declared offset, or, when bytes were prepended
// to the archive (a self-extractor stub), directly before the end records; that sets the
// shift of every stored offset.
ArchiveError LocateDirectory(ArchiveFile& file, Directory* directory, std::string* detail) {
  const EndRecords& record = directory->record;
  if (record.shift == 0 &&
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
    if (record.zip64 && start - record.directoryOffset != record.shift) {
      return Why(ArchiveError::DirectoryOutsideFile, "inconsistent prefix", detail);
    }
    directory->start = start;
    directory->record.shift = start - record.directoryOffset;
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

// One central record at the cursor into *e, its offset moved by `shift`; its names are views
// of the cursor's bytes and of *decoded. A damaged extra block costs the entry (the extractor
// reports it), unless the values that place the entry in the file are missing: then no entry
// can be checked for overlap.
ArchiveError ReadCentralRecord(LittleEndian& in, uint32_t index, uint64_t shift, Entry* e,
                               std::string* decoded, std::string* detail) {
  std::string where = "entry " + std::to_string(index + 1);
  if (in.U32() != kCentralHeaderSignature) {
    return Why(ArchiveError::BadDirectory, where + ": no central header signature", detail);
  }
  uint16_t versionMadeBy = in.U16();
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
  uint32_t externalAttributes = in.U32();
  uint32_t offset32 = in.U32();
  std::string_view name = in.Bytes(nameLength);
  std::string_view extra = in.Bytes(extraLength);
  in.Skip(commentLength);
  if (!in.ok()) return Why(ArchiveError::BadDirectory, where + ": runs past the directory", detail);

  e->rawName = name;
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
  e->attributes = ReadEntryAttributes(versionMadeBy, externalAttributes, e->size);

  std::optional<std::string> decodedName =
      DecodeEntryName(name, (e->flags & kFlagUtf8) != 0, found.unicodePath);
  e->nameValid = decodedName.has_value();
  if (decodedName) {
    *decoded = std::move(*decodedName);
    e->name = *decoded;
  }
  if (found.ntfs) {
    e->time = {TimeSource::Ntfs, *found.ntfs};
  } else if (found.extended) {
    e->time = {TimeSource::ExtendedTimestamp, *found.extended};
  } else {
    e->time = {TimeSource::Dos, 0};  // resolved against local time when it is needed
  }
  return ArchiveError::None;
}

// Every record of the directory, which must hold exactly the count the end records give. The
// directory is read a window at a time, not whole: an archive of a million entries has a
// directory of some 60 MB, which would sit beside the entries made from it. Each record goes
// into the list as it is read, its header name into the list's block of names.
ArchiveError ReadCentralRecords(ArchiveFile& file, const Directory& directory, EntryList* entries,
                                std::string* detail) {
  // A record is at most its fixed part and three fields of up to 65,535 bytes.
  constexpr size_t kWindow = 1 << 20;
  static_assert(kWindow >= kCentralHeaderSize + 3 * 65535);
  const EndRecords& record = directory.record;
  if (record.directorySize > EntryList::kMaxNameBytes) {
    return Why(ArchiveError::ReadFailed, "a central directory of 1 TiB or more", detail);
  }
  // The most the names can be: what the fixed parts leave of the directory.
  entries->Reserve(
      static_cast<size_t>(record.entryCount),
      static_cast<size_t>(record.directorySize - kCentralHeaderSize * record.entryCount));

  std::vector<uint8_t> window(
      static_cast<size_t>(std::min<uint64_t>(kWindow, record.directorySize)));
  uint64_t unread = record.directorySize;  // bytes of the directory not yet in the window
  size_t begin = 0, end = 0;               // the window's unparsed bytes
  auto fill = [&](size_t wanted) {
    if (end - begin >= wanted || unread == 0) return true;
    std::copy(window.begin() + begin, window.begin() + end, window.begin());
    end -= begin;
    begin = 0;
    size_t more = static_cast<size_t>(std::min<uint64_t>(unread, window.size() - end));
    uint64_t at = directory.start + record.directorySize - unread;
    if (!ReadExact(file, at, window.data() + end, more)) return false;
    end += more;
    unread -= more;
    return true;
  };
  std::string decoded;
  for (uint64_t i = 0; i < record.entryCount; ++i) {
    if (!fill(kCentralHeaderSize))
      return Why(ArchiveError::ReadFailed, "central directory", detail);
    size_t size = kCentralHeaderSize;
    if (end - begin >= kCentralHeaderSize) {
      LittleEndian lengths(window.data() + begin + central_header::kNameLength, 6);
      size += size_t{lengths.U16()} + lengths.U16() + lengths.U16();  // name, extra, comment
    }
    if (!fill(size)) return Why(ArchiveError::ReadFailed, "central directory", detail);
    LittleEndian in(window.data() + begin, std::min(size, end - begin));
    Entry e;
    ArchiveError error =
        ReadCentralRecord(in, static_cast<uint32_t>(i), record.shift, &e, &decoded, detail);
    if (error != ArchiveError::None) return error;
    entries->Add(e);  // before the window moves under e's names
    begin += size;
  }
  if (unread != 0 || begin != end) {
    return Why(ArchiveError::BadDirectory, "more records than the entry count says", detail);
  }
  return ArchiveError::None;
}

// Each entry must end before the next one starts, and the last before the directory. The
// smallest extent an entry can have is its fixed local header and its compressed data;
// the extractor checks the real extent once it has read the local header. Sets the list's
// layout, from which each entry's limit comes.
ArchiveError CheckExtents(EntryList& entries, uint64_t directoryStart, std::string* detail) {
  auto startsBefore = [&](uint32_t a, uint32_t b) {
    return entries.LocalOffset(a) < entries.LocalOffset(b);
  };
  // Most archives lay their entries out in directory order; only one that does not needs the
  // order of the file kept.
  bool inOrder = true;
  for (uint32_t i = 1; i < entries.size() && inOrder; ++i) inOrder = startsBefore(i - 1, i);
  std::vector<uint32_t> order;
  if (!inOrder) {
    order.resize(entries.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), startsBefore);
  }
  auto at = [&](size_t k) { return inOrder ? static_cast<uint32_t>(k) : order[k]; };
  for (size_t k = 0; k < entries.size(); ++k) {
    Entry e = entries[at(k)];
    uint64_t next = k + 1 < entries.size() ? entries.LocalOffset(at(k + 1)) : directoryStart;
    if (!FitsBelow(e.localOffset, kLocalHeaderSize, next) ||
        !FitsBelow(e.localOffset + kLocalHeaderSize, e.compressedSize, next)) {
      return Why(ArchiveError::OverlappingEntries,
                 "entry " + std::to_string(e.index + 1) + " runs into the next", detail);
    }
  }
  std::vector<uint32_t> following;
  if (!inOrder) {
    following.resize(entries.size());
    for (size_t k = 0; k < order.size(); ++k) {
      following[order[k]] = k + 1 < order.size() ? order[k + 1] : EntryList::kLast;
    }
  }
  entries.SetLayout(directoryStart, std::move(following));
  return ArchiveError::None;
}

ArchiveError ReadIndex(ArchiveFile& file, ArchiveIndex* index, std::string* detail) {
  Directory directory;
  if (ArchiveError error = ReadEndRecords(file, &directory.record, detail);
      error != ArchiveError::None) {
    return error;
  }
  const EndRecords& record = directory.record;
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
  if (ArchiveError error = ReadCentralRecords(file, directory, &index->entries, detail);
      error != ArchiveError::None) {
    return error;
  }
  return CheckExtents(index->entries, directory.start, detail);
}

}  // namespace

ArchiveIndex ReadArchiveIndex(ArchiveFile& file) {
  ArchiveIndex index;
  index.error = ReadIndex(file, &index, &index.detail);
  if (index.error != ArchiveError::None) {
    index.entries.Clear();
  }
  return index;
}

}  // namespace unzip
