#pragma once
// The file-system seam on POSIX systems (the host build's tool, tests, fuzzing, benchmarks).

#include "unzip/FileSystem.h"

namespace unzip {

class PosixFileSystem : public FileSystem {
 public:
  char Separator() const override { return '/'; }
  std::unique_ptr<ArchiveFile> OpenArchive(const std::string& path, std::string* error) override;
  bool MakeDirectory(const std::string& path, std::string* error) override;
  std::unique_ptr<Folder> OpenTarget(const std::string& path, std::string* error) override;
  std::unique_ptr<Folder> OpenFolder(Folder& parent, const std::string& name, bool* isLink,
                                     std::string* error) override;
  FileInfo Stat(Folder& folder, const std::string& name) override;
  std::unique_ptr<OutputFile> CreateOutput(Folder& folder, const std::string& name,
                                           std::string* error) override;
  void RemoveLeftovers(Folder& folder) override;
  std::optional<Ticks> LocalToUtc(const CivilTime& local) override;
};

}  // namespace unzip
