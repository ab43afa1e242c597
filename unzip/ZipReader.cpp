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

// One central record at the cursor into *e, its offset moved by `shift`. A damaged extra
// block costs the entry (the extractor reports it), unless the values that place the entry
// in the file are missing: then no entry can be checked for overlap.
ArchiveError ReadCentralRecord(LittleEndian& in, uint32_t index, uint64_t shift, Entry* e,
                               std::deque<std::string>* decodedNames, std::string* detail) {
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

  e->rawName = name;  // a view of the directory's bytes, until the caller moves it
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
  if (decoded && *decoded == name) {
    e->name = e->rawName;
  } else if (decoded) {
    e->name = decodedNames->emplace_back(std::move(*decoded));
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
// directory of some 60 MB, which would sit beside the entries made from it. Each header name
// goes into the index's block of names as its record is read; the entries view the block
// once it has stopped growing.
ArchiveError ReadCentralRecords(ArchiveFile& file, const Directory& directory, ArchiveIndex* index,
                                std::string* detail) {
  // A record is at most its fixed part and three fields of up to 65,535 bytes.
  constexpr size_t kWindow = 1 << 20;
  static_assert(kWindow >= kCentralHeaderSize + 3 * 65535);
  std::vector<Entry>& entries = index->entries;
  entries.reserve(static_cast<size_t>(directory.record.entryCount));
  // Where each header name starts in the block; the top bit: the decoded name reads the same.
  constexpr uint64_t kSameName = uint64_t{1} << 63;
  std::vector<uint64_t> nameAt;
  nameAt.reserve(entries.capacity());
  // Room for the most the names can be, so that the block is never moved while it fills:
  // moving it would hold it twice. What the names leave unused is never touched.
  index->names.reserve(static_cast<size_t>(directory.record.directorySize -
                                           kCentralHeaderSize * directory.record.entryCount));

  std::vector<uint8_t> window(
      static_cast<size_t>(std::min<uint64_t>(kWindow, directory.record.directorySize)));
  uint64_t unread = directory.record.directorySize;  // bytes of the directory not yet in the window
  size_t begin = 0, end = 0;                         // the window's unparsed bytes
  auto fill = [&](size_t wanted) {
    if (end - begin >= wanted || unread == 0) return true;
    std::copy(window.begin() + begin, window.begin() + end, window.begin());
    end -= begin;
    begin = 0;
    size_t more = static_cast<size_t>(std::min<uint64_t>(unread, window.size() - end));
    uint64_t at = directory.start + directory.record.directorySize - unread;
    if (!ReadExact(file, at, window.data() + end, more)) return false;
    end += more;
    unread -= more;
    return true;
  };
  for (uint64_t i = 0; i < directory.record.entryCount; ++i) {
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
    ArchiveError error = ReadCentralRecord(in, static_cast<uint32_t>(i), directory.record.shift, &e,
                                           &index->decodedNames, detail);
    if (error != ArchiveError::None) return error;
    begin += size;
    nameAt.push_back(index->names.size() | (e.name.data() == e.rawName.data() ? kSameName : 0));
    index->names.insert(index->names.end(), e.rawName.begin(), e.rawName.end());
    entries.push_back(e);
  }
  if (unread != 0 || begin != end) {
    return Why(ArchiveError::BadDirectory, "more records than the entry count says", detail);
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    Entry& e = entries[i];
    e.rawName = std::string_view(index->names.data() + (nameAt[i] & ~kSameName), e.rawName.size());
    if ((nameAt[i] & kSameName) != 0) e.name = e.rawName;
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
  if (ArchiveError error = ReadCentralRecords(file, directory, index, detail);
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
    index.entries.clear();
    index.names.clear();
    index.decodedNames.clear();
  }
  return index;
}

}  // namespace unzip
