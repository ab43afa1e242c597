#pragma once
// The kit folder as Setup finds files in it. Setup opens SourceDir + a name from Setup.Cfg,
// and Windows matches names without regard to case, reads "/" as "\" and a doubled "\" as
// one; the native implementation does the same on a case-sensitive file system. One
// implementation per platform (KitFolder-posix.cpp, KitFolder-win32.cpp).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "unzip/FileSystem.h"

namespace kitcheck {

struct KitFile {
  std::string path;        // for this platform's own file calls
  std::string enginePath;  // the same file for the archive engine (UTF-8)
  // Why Setup cannot open the file by the path it forms (kit/PathLength.h); empty when it
  // can. Judged on Windows only: a native path says nothing of the path a workstation sees.
  std::string tooLong;
};

class KitFolder {
 public:
  virtual ~KitFolder() = default;
  // The file Setup opens for SourceDir + `relative` (ANSI text from Setup.Cfg), or none when
  // there is no file by that name (a folder does not count). Found however long its path is.
  virtual std::optional<KitFile> FindFile(const std::string& relative) = 0;
  // The whole file; none, with the reason in *error, when it cannot be read.
  virtual std::optional<std::string> Read(const KitFile& file, std::string* error) = 0;
  // The file to be read at offsets, for one of which only a few records are needed (the
  // library's headers); null, with the reason in *error, when it cannot be opened.
  virtual std::unique_ptr<unzip::ArchiveFile> Open(const KitFile& file, std::string* error) {
    return Engine().OpenArchive(file.enginePath, error);
  }
  // The platform's real file system, through which the engine opens archives.
  virtual unzip::FileSystem& Engine() = 0;
};

// The parts of a path split at every "\" and "/", empty ones included ("a\\b/" gives "a",
// "", "b", ""), as Windows reads a kit's relative names.
std::vector<std::string> PathParts(const std::string& path);

// Whether `relative` climbs above the folder it is relative to ("..\x", "a\..\..\x"): Setup
// would look outside the kit, where nothing the checker sees can vouch for the file.
bool ClimbsOut(const std::string& relative);

// Null when `path` is not an existing folder.
std::unique_ptr<KitFolder> OpenKitFolder(const std::string& path);

}  // namespace kitcheck
