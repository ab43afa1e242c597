#pragma once
// Extracts single entries. One extractor owns its buffers and decompressor and keeps no
// state between entries except a note of the folders it has made, so several extractors
// can work on one archive side by side, each on its own entries.

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <zlib.h>

#include "unzip/Entry.h"
#include "unzip/Extract.h"
#include "unzip/FileSystem.h"

namespace unzip {

class EntryExtractor {
 public:
  enum class Outcome { FileWritten, FolderMade, Skipped, Failed };

  EntryExtractor(ArchiveFile& archive, FileSystem& fs, const ExtractOptions& options,
                 std::string targetFolder);
  ~EntryExtractor();
  EntryExtractor(const EntryExtractor&) = delete;
  EntryExtractor& operator=(const EntryExtractor&) = delete;

  // Fills *problem when the outcome is Failed.
  Outcome Extract(const Entry& entry, Problem* problem);

 private:
  struct Failure;
  bool MakeFolders(const std::vector<std::string>& parts, size_t count, std::string* folder,
                   std::string* error);
  Outcome Fail(const Entry& entry, ProblemKind kind, std::string detail, Problem* problem);
  Outcome WriteFile(const Entry& entry, const std::string& folder, const std::string& path,
                    Problem* problem);

  ArchiveFile& archive_;
  FileSystem& fs_;
  ExtractOptions options_;
  std::string target_;
  std::unordered_set<std::string> madeFolders_;
  std::vector<uint8_t> input_;
  std::vector<uint8_t> output_;
  z_stream inflater_{};
  bool inflaterReady_ = false;
};

}  // namespace unzip
