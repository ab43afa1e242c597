#pragma once
// Extraction of a whole archive into a target folder: what the engine offers its callers
// (the DLL, the command-line tool, the tests). Results are data: counts and, per entry that
// was not written, a problem saying why.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "unzip/FileSystem.h"
#include "unzip/ZipReader.h"

namespace unzip {

struct ExtractOptions {
  bool directoryNames = false;  // write entries under their stored folders (else flat)
  bool overwrite = false;       // replace existing files without a question
  bool update = false;          // replace an existing file only with a newer entry
};

enum class ProblemKind {
  UnsafeName,
  UndecodableName,
  SymbolicLink,
  Encrypted,
  UnsupportedMethod,
  HeaderMismatch,    // the local header or data descriptor disagrees with the central record
  DataOutsideEntry,  // the data would run into the next entry or the directory
  CorruptData,
  TooLong,           // more data than the declared size
  SizeMismatch,
  CrcMismatch,
  ReadFailed,
  FolderFailed,
  WriteFailed,
};

// "CRC-32 mismatch" and the like: what became of an entry of that kind.
const char* Describe(ProblemKind kind);

struct Problem {
  uint32_t index = 0;  // position in the central directory
  std::string name;    // the entry's name as UTF-8, for showing to a person
  ProblemKind kind = ProblemKind::CorruptData;
  std::string detail;
};
// "Bin/App.exe: CRC-32 mismatch" and the like.
std::string Describe(const Problem& problem);

struct ExtractResult {
  ArchiveError error = ArchiveError::None;  // set when the archive was refused as a whole
  std::string detail;
  uint32_t filesWritten = 0;  // distinct files on disk: not folders, skipped or failed entries
  uint64_t bytesWritten = 0;  // the sizes of those files, as their entries declare them
  uint32_t foldersMade = 0;   // folder entries
  uint32_t skipped = 0;       // left alone because a file of that name exists (and is newer)
  std::vector<Problem> problems;
};

// Entries finished (written, made, skipped or failed) of all the archive's entries, and
// their uncompressed sizes as the central directory declares them.
struct Progress {
  uint32_t entriesDone = 0;
  uint32_t entriesTotal = 0;
  uint64_t bytesDone = 0;
  uint64_t bytesTotal = 0;
};
// Called once with nothing done, then once per entry finished, the last time with every
// entry done; never two calls at once, each with more done than the one before, from any of
// the extraction's threads. An exception from it ends the extraction, as from the engine.
using ProgressFunction = std::function<void(const Progress&)>;

// The machine's processors, at most 8 (at most 4 in the Windows build): past that, making
// files is the limit.
unsigned DefaultThreadCount();

// Extracts every entry of `archivePath` below `targetFolder`, making the target folder and
// its parents first when they are missing. An archive refused as a whole writes nothing.
// With `threads` above 1, entries are read, inflated, checked and written on that many
// threads (never more than there are entries), and `fs` is called from all of them; the
// result is the same as with one thread, which extracts on the calling thread. An exception
// from any thread is thrown here once every thread has stopped.
ExtractResult ExtractArchive(const std::string& archivePath, const std::string& targetFolder,
                             const ExtractOptions& options, FileSystem& fs,
                             unsigned threads = DefaultThreadCount(),
                             const ProgressFunction& progress = nullptr);

}  // namespace unzip
