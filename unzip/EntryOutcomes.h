#pragma once
// What each entry of one extraction did, and the counts of the result made from it. An
// archive may hold millions of entries, so each keeps a byte for its outcome and the identity
// of the file it wrote; only the rare entry that replaced a file keeps that file's identity.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "unzip/EntryExtractor.h"
#include "unzip/EntryList.h"
#include "unzip/Extract.h"
#include "unzip/FileSystem.h"

namespace unzip {

class EntryOutcomes {
 public:
  explicit EntryOutcomes(size_t entries);

  // What `entry` did (`committed` only read for a file written); one call at a time.
  void Record(uint32_t entry, EntryExtractor::Outcome outcome, const Committed& committed);

  // Counts what the entries did into *result. Files are counted on disk, by identity: an
  // entry that replaces a file that an earlier entry of this archive wrote (the same name
  // twice, or names that the file system takes for one, such as two spellings in letter
  // case on Windows) does not add to the count. Side by side, the system may give the
  // identity of a file that one entry replaced (not a file of this archive, or one that an
  // earlier entry wrote) to a new file that another entry writes meanwhile, so one identity
  // can stand for several files here: a replacement takes away only the file of an entry
  // that ran before the replacing one, as `ranBefore(writer, replacing)` says.
  void Count(const EntryList& entries,
             const std::function<bool(uint32_t writer, uint32_t replacing)>& ranBefore,
             ExtractResult* result) const;

 private:
  std::vector<uint8_t> outcome_;                             // EntryExtractor::Outcome
  std::vector<FileIdentity> file_;                           // the file each entry wrote
  std::vector<std::pair<uint32_t, FileIdentity>> replaced_;  // (entry, the file it replaced)
};

}  // namespace unzip
