#pragma once
// Reads an archive's end records and central directory into a list of entries, refusing the
// archive as a whole when its directory cannot be trusted. Nothing here reads entry data.

#include <deque>
#include <string>
#include <vector>

#include "unzip/ArchiveError.h"
#include "unzip/Entry.h"
#include "unzip/FileSystem.h"

namespace unzip {

// The entries and the names they view: move it, never copy it.
struct ArchiveIndex {
  ArchiveIndex() = default;
  ArchiveIndex(ArchiveIndex&&) = default;
  ArchiveIndex& operator=(ArchiveIndex&&) = default;
  ArchiveIndex(const ArchiveIndex&) = delete;
  ArchiveIndex& operator=(const ArchiveIndex&) = delete;

  ArchiveError error = ArchiveError::None;
  std::string detail;       // what exactly was wrong, for the report
  std::vector<Entry> entries;
  // Every entry's header name, one after the other; an entry's decoded name is a view of the
  // same bytes when it reads the same (ASCII, or flagged UTF-8), else of decodedNames.
  std::vector<char> names;
  std::deque<std::string> decodedNames;  // a deque: its strings stay where they are
};

// The central directory is authoritative: entries come from it alone, in its order.
// Allocation is bounded by the file's real size, never by a count or size the archive claims.
ArchiveIndex ReadArchiveIndex(ArchiveFile& file);

}  // namespace unzip
