#pragma once
// The engine's only contact with the platform: reading the archive, making and opening
// folders, looking at an existing file, writing a file under a temporary name and renaming it
// into place, clearing temporary files that a killed extraction left, and turning a local
// wall-clock time into UTC. Paths and names are UTF-8; each implementation converts them to
// what its system wants (the Win32 one to UTF-16 for the wide API).
//
// Below the target folder the engine goes one folder at a time, from an open folder to a
// folder inside it, and a file system never enters a link (symbolic link, junction) on that
// way: the target itself may be a link, since the user chose it, but nothing an archive
// names can lead out of it through one.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace unzip {

// File times in 100-nanosecond ticks since 1601-01-01 UTC, the scale of NTFS and FILETIME.
using Ticks = int64_t;
inline constexpr Ticks kTicksPerSecond = 10'000'000;
inline constexpr int64_t kUnixEpochSeconds = 11'644'473'600;  // 1601-01-01 to 1970-01-01
// Given to OutputFile::Commit for an entry without a usable time: the file keeps the time
// it was written.
inline constexpr Ticks kKeepTime = INT64_MIN;

// A wall-clock time without a zone, as the DOS date and time fields hold it.
struct CivilTime {
  int year, month, day, hour, minute, second;
};

// Which file or folder on disk a name leads to: device and inode, or volume serial and file
// index. Two names that the file system takes for one (letter case on Windows) give one
// identity. The engine's portable form of what winlib::FileIdentity (winlib/FileIdentity.h)
// is on Windows, where the Win32 seam turns one into the other.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t file = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

class ArchiveFile {
 public:
  virtual ~ArchiveFile() = default;
  virtual uint64_t Size() const = 0;
  // Reads up to `size` bytes at `offset` into `buffer`; fewer only at the end of the file.
  // Returns the count read, or nullopt after a read error (text in *error).
  virtual std::optional<size_t> ReadAt(uint64_t offset, void* buffer, size_t size,
                                       std::string* error) = 0;
  // Another reader of the same open file, for a thread of its own, so that its reads never
  // wait for this one's. nullptr when there is none: the engine then takes turns on this one.
  virtual std::unique_ptr<ArchiveFile> Reopen() { return nullptr; }
};

// What Commit did to the disk: the file it put in place, and the file that the name held
// before, which is gone now.
struct Committed {
  FileIdentity file;
  std::optional<FileIdentity> replaced;
};

enum class CommitStatus {
  Done,
  FinalNameIsLink,  // the name is a link: nothing was replaced, the temporary file is gone
  Failed,
};

// A file being written under a temporary name. Destroying it without Commit removes the
// temporary file, so a failed entry leaves nothing behind and an existing file untouched.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual bool Write(const void* data, size_t size, std::string* error) = 0;
  // Sets the modification time, closes the file and renames it over the final name, unless
  // that name is a link. *error is set for Failed.
  virtual CommitStatus Commit(Ticks modified, Committed* done, std::string* error) = 0;
};

struct FileInfo {
  bool exists = false;
  bool isDirectory = false;
  bool isLink = false;  // a symbolic link or junction (seen as itself, not followed)
  Ticks modified = 0;
};

// An open folder at or below the target, held open while the engine writes into it so that
// it stays the folder that was checked: the native file systems make, open and look at what
// is inside it relative to its handle or descriptor, never by its path. Output files made in
// it must not outlive it.
class Folder {
 public:
  Folder(std::string path, FileIdentity id) : path_(std::move(path)), id_(id) {}
  virtual ~Folder() = default;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  // Its path, for messages and for file systems that can only work by name.
  const std::string& path() const { return path_; }
  FileIdentity id() const { return id_; }

 private:
  std::string path_;
  FileIdentity id_;
};

// Extraction on several threads calls one file system from all of them at once, each
// thread with its own folders and output files.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual char Separator() const = 0;
  virtual std::unique_ptr<ArchiveFile> OpenArchive(const std::string& path,
                                                   std::string* error) = 0;
  // Makes one folder whose parent exists, by its full path: for the target folder and its
  // parents, where a link is followed. True when `path` is a folder afterwards, also when it
  // was one already.
  virtual bool MakeDirectory(const std::string& path, std::string* error) = 0;
  // Opens the target folder (following a link: the user chose it). nullptr with *error when
  // it is not an existing folder.
  virtual std::unique_ptr<Folder> OpenTarget(const std::string& path, std::string* error) = 0;
  // Opens folder `name` inside `parent`, making it when it is missing. A link of that name
  // is never entered: nullptr with *isLink set. Other failures: nullptr with *error.
  virtual std::unique_ptr<Folder> OpenFolder(Folder& parent, const std::string& name,
                                             bool* isLink, std::string* error) = 0;
  // What `name` inside `folder` is; a link is reported as a link, not followed.
  virtual FileInfo Stat(Folder& folder, const std::string& name) = 0;
  // A new temporary file in `folder` that Commit renames to `name`, replacing a file of
  // that name.
  virtual std::unique_ptr<OutputFile> CreateOutput(Folder& folder, const std::string& name,
                                                   std::string* error) = 0;
  // Removes from `folder` the temporary files that this file system's CreateOutput names and
  // that no one holds any more (a killed extraction's), and nothing else. Whether a file is a
  // leftover is judged by the file itself, never by the process id in its name: in a shared
  // folder that id may be another machine's, and a system reuses ids. The live extraction
  // holds its temporary file from CreateOutput until Commit has renamed it (Windows: open
  // without sharing, which a file server enforces for every client, and a lock on its first
  // byte, which is what another Wine prefix sees; POSIX: a lock on the file), so a file that
  // can be taken the same way is no one's. Only the entry itself goes,
  // through what was opened and checked: a link of such a name, or what it leads to, stays.
  virtual void RemoveLeftovers(Folder& folder) = 0;
  // The UTC instant of a local wall-clock time, with the zone rules (daylight saving) of
  // that date; nullopt for a time that does not exist.
  virtual std::optional<Ticks> LocalToUtc(const CivilTime& local) = 0;
};

// Temporary files are named <lead><process id>-<counter>.tmp, the lead being the file
// system's own ("~unz" on Windows); the id only keeps the names of processes apart. These
// make such a name and tell one from a name of any other form.
std::string TemporaryFileName(const char* lead, uint64_t process, uint64_t counter);
bool IsTemporaryFileName(const char* lead, std::string_view name);

}  // namespace unzip
