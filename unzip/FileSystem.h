#pragma once
// The engine's only contact with the platform: reading the archive, making folders, looking
// at an existing file, writing a file under a temporary name and renaming it into place, and
// turning a local wall-clock time into UTC. Paths are UTF-8; each implementation converts
// them to what its system wants (the Win32 one to UTF-16 for the wide API).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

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

class ArchiveFile {
 public:
  virtual ~ArchiveFile() = default;
  virtual uint64_t Size() const = 0;
  // Reads up to `size` bytes at `offset` into `buffer`; fewer only at the end of the file.
  // Returns the count read, or nullopt after a read error (text in *error).
  virtual std::optional<size_t> ReadAt(uint64_t offset, void* buffer, size_t size,
                                       std::string* error) = 0;
};

// A file being written under a temporary name. Destroying it without Commit removes the
// temporary file, so a failed entry leaves nothing behind and an existing file untouched.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual bool Write(const void* data, size_t size, std::string* error) = 0;
  // Sets the modification time, closes the file and renames it over the final name.
  virtual bool Commit(Ticks modified, std::string* error) = 0;
};

struct FileInfo {
  bool exists = false;
  bool isDirectory = false;
  Ticks modified = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual char Separator() const = 0;
  virtual std::unique_ptr<ArchiveFile> OpenArchive(const std::string& path,
                                                   std::string* error) = 0;
  // Makes one folder whose parent exists. True when `path` is a folder afterwards, also when
  // it was one already.
  virtual bool MakeDirectory(const std::string& path, std::string* error) = 0;
  virtual FileInfo Stat(const std::string& path) = 0;
  // A new temporary file in `folder` that Commit renames to `finalPath` (inside `folder`),
  // replacing a file of that name.
  virtual std::unique_ptr<OutputFile> CreateOutput(const std::string& folder,
                                                   const std::string& finalPath,
                                                   std::string* error) = 0;
  // The UTC instant of a local wall-clock time, with the zone rules (daylight saving) of
  // that date; nullopt for a time that does not exist.
  virtual std::optional<Ticks> LocalToUtc(const CivilTime& local) = 0;
};

}  // namespace unzip
