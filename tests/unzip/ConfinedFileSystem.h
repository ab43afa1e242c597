#pragma once
// The real file-system seam, kept inside one folder for the engine's tests. Those tests give
// the engine hostile names on purpose and write through the platform's seam, so a test run
// with a fault in the engine's checks must still write nothing outside its folder: the POSIX
// seam works relative to an open folder, but openat() ignores that folder for a name that is
// itself an absolute path, and "/etc/passwd" given as a name there is the machine's file.
//
// Every call goes through to the real seam except one that could reach outside: a name given
// with a folder that the system would read as a path (an empty name, "." or "..", a
// separator, a NUL that ends the text early, and on Windows a colon, or dots and blanks only,
// which the system strips to "." or ".."), and a path that is not lexically at or below the
// root. Such a call fails as a failed call of the real seam fails, with an error text that
// says why, and is recorded for the test to report.
//
// These rules are written here on purpose and not taken from the engine's name checks or the
// path text library: a test that puts a fault into those rules must not weaken this net.
// Folders below the root are reached one name at a time from an open folder, and the real
// seam never enters a link on that way; the target itself may be a link (the user chose it),
// so the root must hold only links the test made to places inside it.

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "unzip/FileSystem.h"

class ConfinedFileSystem : public unzip::FileSystem {
 public:
  explicit ConfinedFileSystem(unzip::FileSystem& real) : real_(real) {}

  // Everything at or below `root` may be made, opened and written; what was refused before
  // is forgotten, and so are the folders that archives could be read from.
  void ConfineTo(const std::filesystem::path& root);
  // Archives below `folder` may be read as well (a shared corpus beside the project):
  // OpenArchive only, which opens for reading.
  void ReadArchivesFrom(const std::filesystem::path& folder);
  // One line for each call refused since the last time, in the order they came, naming the
  // call and what it was given.
  std::vector<std::string> TakeRefused();

  char Separator() const override { return real_.Separator(); }
  std::unique_ptr<unzip::ArchiveFile> OpenArchive(const std::string& path,
                                                  std::string* error) override;
  bool MakeDirectory(const std::string& path, std::string* error) override;
  std::unique_ptr<unzip::Folder> OpenTarget(const std::string& path, std::string* error) override;
  std::unique_ptr<unzip::Folder> OpenFolder(unzip::Folder& parent, const std::string& name,
                                            bool* isLink, std::string* error) override;
  unzip::FileInfo Stat(unzip::Folder& folder, const std::string& name) override;
  std::unique_ptr<unzip::OutputFile> CreateOutput(unzip::Folder& folder, const std::string& name,
                                                  std::string* error) override;
  void RemoveLeftovers(unzip::Folder& folder) override { real_.RemoveLeftovers(folder); }
  std::optional<unzip::Ticks> LocalToUtc(const unzip::CivilTime& local) override {
    return real_.LocalToUtc(local);
  }

 private:
  bool PathAllowed(const std::string& path, bool forReading) const;
  // Records the call and fills *error as the real seam does for a call that failed.
  void Refuse(const std::string& call, std::string* error);

  unzip::FileSystem& real_;
  mutable std::mutex mutex_;  // the engine calls from all its threads at once
  std::filesystem::path root_;
  std::vector<std::filesystem::path> archiveFolders_;
  std::vector<std::string> refused_;
};

// Whether the platform's seam takes `name` as one name inside the folder it is given with.
bool IsPlainName(std::string_view name);
// Whether `path` (UTF-8) is an absolute path at or below `root` once "." and ".." are worked
// out on the text alone, without asking the disk. A relative path is never: the real seam
// would read it from the working folder.
bool IsLexicallyInside(const std::string& path, const std::filesystem::path& root);
