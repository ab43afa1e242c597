// zipextract [-j N] ARCHIVE TARGET [--update]
// Extracts every entry of ARCHIVE below TARGET with the installer's engine: folder names
// kept, existing files replaced (or, with --update, replaced only by newer entries), on N
// threads (default: the machine's processors, at most 8; 1 extracts in order). Prints
// the count of files written and one line per entry that was not; exits 1 when there were
// such entries or the archive was refused, 2 on a usage error.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "unzip/Extract.h"
#include "unzip/NativeFileSystem.h"

int main(int argc, char** argv) {
  bool update = false;
  unsigned threads = unzip::DefaultThreadCount();
  const char* paths[2] = {nullptr, nullptr};
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--update") == 0) {
      update = true;
    } else if (std::strcmp(argv[i], "-j") == 0 && i + 1 < argc) {
      char* end = nullptr;
      long n = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || n < 1 || n > 64) count = 3;
      threads = static_cast<unsigned>(n);
    } else if (count < 2) {
      paths[count++] = argv[i];
    } else {
      count = 3;
    }
  }
  if (count != 2) {
    std::fprintf(stderr, "usage: zipextract [-j N] ARCHIVE TARGET [--update]\n");
    return 2;
  }
  unzip::ExtractOptions options;
  options.directoryNames = true;
  options.overwrite = !update;
  options.update = update;
  unzip::NativeFileSystem fs;
  unzip::ExtractResult result = unzip::ExtractArchive(paths[0], paths[1], options, fs, threads);
  if (result.error != unzip::ArchiveError::None) {
    std::printf("%s: %s%s%s\n", paths[0], unzip::Describe(result.error),
                result.detail.empty() ? "" : ": ", result.detail.c_str());
    return 1;
  }
  std::printf("%u files extracted\n", result.filesWritten);
  for (const unzip::Problem& problem : result.problems) {
    std::printf("%s\n", unzip::Describe(problem).c_str());
  }
  return result.problems.empty() ? 0 : 1;
}
