#pragma once
// A file-system seam that reads archives through a real one and writes nothing: folders are
// "made" and files "written" into the void, so the engine inflates and checks every entry
// (CRC, sizes, headers, names) exactly as an extraction would, without touching the disk.

#include <memory>
#include <string>

#include "unzip/FileSystem.h"

namespace kitcheck {

class DiscardingFileSystem : public unzip::FileSystem {
 public:
  explicit DiscardingFileSystem(unzip::FileSystem& reader) : reader_(reader) {}
  char Separator() const override { return reader_.Separator(); }
  std::unique_ptr<unzip::ArchiveFile> OpenArchive(const std::string& path,
                                                  std::string* error) override {
    return reader_.OpenArchive(path, error);
  }
  bool MakeDirectory(const std::string&, std::string*) override { return true; }
  std::unique_ptr<unzip::Folder> OpenTarget(const std::string& path, std::string*) override;
  // No folder in the void is a link.
  std::unique_ptr<unzip::Folder> OpenFolder(unzip::Folder& parent, const std::string& name,
                                            bool* isLink, std::string*) override;
  // Nothing exists in the void: every entry is written, as into a fresh install folder.
  unzip::FileInfo Stat(unzip::Folder&, const std::string&) override { return {}; }
  std::unique_ptr<unzip::OutputFile> CreateOutput(unzip::Folder&, const std::string&,
                                                  std::string*) override;
  void RemoveLeftovers(unzip::Folder&) override {}
  std::optional<unzip::Ticks> LocalToUtc(const unzip::CivilTime& local) override {
    return reader_.LocalToUtc(local);
  }

 private:
  unzip::FileSystem& reader_;
  uint64_t nextId_ = 1;
};

}  // namespace kitcheck
