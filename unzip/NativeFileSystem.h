#pragma once
// The file-system seam of the platform the engine is built for: one declaration, one
// implementation per platform, chosen by file. On Windows (NativeFileSystem-win32.cpp) every
// name goes to the wide API, converted from the engine's UTF-8, so an entry's name reaches
// the disk unchanged whatever the ANSI code page. On POSIX systems
// (NativeFileSystem-posix.cpp: the host build's tool, tests, fuzzing, benchmarks) as on
// Windows, each folder below the target is worked relative to its open handle or descriptor.

#include "unzip/FileSystem.h"

namespace unzip {

class NativeFileSystem : public FileSystem {
 public:
  // On Windows the temporary files of a folder past its first DirectFiles are made in a staging
  // folder inside it (NativeFileSystem-win32.cpp says why); the tests ask for 0, so that every
  // file goes that way. POSIX makes each in its own folder.
  static constexpr uint32_t kDirectFiles = 32;
  explicit NativeFileSystem(uint32_t directFiles = kDirectFiles) : directFiles_(directFiles) {}

  char Separator() const override;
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

 protected:
  // Called by CreateOutput when it has made a temporary file of name `temporary` in `folder`
  // and does not yet hold it as its own: the moment at which another machine's sweep may meet
  // the file. Does nothing here; a test's file system stands in for that sweep.
  virtual void TemporaryFileMade(Folder& folder, const std::string& temporary);

 private:
  [[maybe_unused]] uint32_t directFiles_;  // the POSIX seam does not read it
};

}  // namespace unzip
