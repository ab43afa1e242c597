#pragma once
// Extracts single entries. One extractor owns its buffers, its decompressor and the folders
// it has open, and shares only the record of cleared folders, so several extractors work on
// one archive side by side, one per thread, each on its own entries.

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "unzip/Entry.h"
#include "unzip/EntryReader.h"
#include "unzip/Extract.h"
#include "unzip/FileSystem.h"

namespace unzip {

// The fields of an entry's local header that the extractor checks and reads by.
struct LocalHeader {
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc32 = 0;
  uint64_t compressedSize = 0;
  uint64_t size = 0;
  uint64_t dataOffset = 0;  // from the start of the local header
  bool zip64 = false;
};

// The folders whose leftover temporary files are gone, shared by the extractors of one
// archive: each folder is cleared once, and no extractor writes into it before that is done.
class ClearedFolders {
 public:
  void Clear(FileSystem& fs, Folder& folder);

 private:
  std::mutex mutex_;
  std::set<FileIdentity> cleared_;
};

class EntryExtractor {
 public:
  enum class Outcome { FileWritten, FolderMade, Skipped, Failed };

  // `target` is the open target folder; it and `cleared` must outlive the extractor.
  EntryExtractor(ArchiveFile& archive, FileSystem& fs, const ExtractOptions& options,
                 Folder& target, ClearedFolders& cleared);
  ~EntryExtractor();
  EntryExtractor(const EntryExtractor&) = delete;
  EntryExtractor& operator=(const EntryExtractor&) = delete;

  // Fills *problem when the outcome is Failed, *committed when it is FileWritten.
  Outcome Extract(const Entry& entry, Problem* problem, Committed* committed);

 private:
  using Failure = EntryFailure;
  Outcome Fail(const Entry& entry, ProblemKind kind, std::string detail, Problem* problem);
  // The folder of the first `count` parts, below the target, opened (made when missing) one
  // part at a time; nullptr with *failure when a part is a link or cannot be made.
  Folder* OpenFolders(const std::vector<std::string>& parts, size_t count,
                      std::optional<Failure>* failure);
  Outcome WriteFile(const Entry& entry, Folder& folder, const std::string& name,
                    Problem* problem, Committed* committed);
  // Reads the local header with as much of the data as fits the input buffer; *buffered is
  // the count of bytes read from the header's start.
  std::optional<LocalHeader> ReadLocalHeader(const Entry& entry, size_t* buffered,
                                             std::optional<Failure>* failure);
  // Writes the entry's data into `out` as the reader checks it.
  std::optional<Failure> CopyData(const Entry& entry, const LocalHeader& local, size_t buffered,
                                  OutputFile& out);
  std::optional<Failure> CheckDescriptor(const Entry& entry, const LocalHeader& local);

  ArchiveFile& archive_;
  FileSystem& fs_;
  ExtractOptions options_;
  Folder& target_;
  // The folders of the last entry's path, kept open: entries of one folder usually follow
  // each other, and an archive of any size keeps only its depth of folders open.
  std::vector<std::string> openNames_;
  std::vector<std::unique_ptr<Folder>> openFolders_;
  ClearedFolders& cleared_;
  std::set<FileIdentity> seenCleared_;  // the folders of cleared_ that this extractor has asked for
  EntryReader reader_;
};

}  // namespace unzip
