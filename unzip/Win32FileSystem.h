#pragma once
// The file-system seam on Windows: every name goes to the wide API, converted from the
// engine's UTF-8, so an entry's name reaches the disk unchanged whatever the ANSI code page.

#include "unzip/FileSystem.h"

namespace unzip {

class Win32FileSystem : public FileSystem {
 public:
  char Separator() const override { return '\\'; }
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
