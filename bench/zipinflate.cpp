// zipinflate ARCHIVE
// Runs the engine over every entry of ARCHIVE with a file system that keeps nothing: the
// archive is read, every entry inflated and its CRC and size checked, and the output thrown
// away. Prints the count; exits 1 when an entry failed.

#include <cstdio>

#include "unzip/Extract.h"
#include "unzip/PosixFileSystem.h"

namespace {

class Discard : public unzip::OutputFile {
 public:
  bool Write(const void*, size_t, std::string*) override { return true; }
  bool Commit(unzip::Ticks, std::string*) override { return true; }
};

class InMemory : public unzip::PosixFileSystem {
 public:
  bool MakeDirectory(const std::string&, std::string*) override { return true; }
  unzip::FileInfo Stat(const std::string& path) override {
    return path == "memory" ? unzip::FileInfo{true, true, 0} : unzip::FileInfo{};
  }
  std::unique_ptr<unzip::OutputFile> CreateOutput(const std::string&, const std::string&,
                                                  std::string*) override {
    return std::make_unique<Discard>();
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zipinflate ARCHIVE\n");
    return 2;
  }
  InMemory fs;
  unzip::ExtractResult result = unzip::ExtractArchive(argv[1], "memory", {true, true, false}, fs);
  std::printf("%u files inflated\n", result.filesWritten);
  return result.error == unzip::ArchiveError::None && result.problems.empty() ? 0 : 1;
}
