// zipinflate [-j N] ARCHIVE
// Runs the engine over every entry of ARCHIVE with a file system that keeps nothing: the
// archive is read, every entry inflated and its CRC and size checked, and the output thrown
// away, on N threads (default: the engine's). Prints the count; exits 1 when an entry failed.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "testsupport/MemoryFileSystem.h"
#include "unzip/Extract.h"
#include "unzip/NativeFileSystem.h"

int main(int argc, char** argv) {
  unsigned threads = unzip::DefaultThreadCount();
  int at = 1;
  if (argc == 4 && std::strcmp(argv[1], "-j") == 0) {
    threads = static_cast<unsigned>(std::atoi(argv[2]));
    at = 3;
  }
  if (argc != at + 1 || threads == 0) {
    std::fprintf(stderr, "usage: zipinflate [-j N] ARCHIVE\n");
    return 2;
  }
  // The archive from disk; folders and files in memory, their bytes not kept.
  unzip::NativeFileSystem disk;
  testfs::MemoryFileSystem fs(&disk);
  fs.KeepContents(false);
  unzip::ExtractResult result =
      unzip::ExtractArchive(argv[at], "memory", {true, true, false}, fs, threads);
  std::printf("%u files inflated\n", result.filesWritten);
  return result.error == unzip::ArchiveError::None && result.problems.empty() ? 0 : 1;
}
