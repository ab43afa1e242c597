// zipinflate [-j N] ARCHIVE
// Runs the engine over every entry of ARCHIVE with a file system that keeps nothing: the
// archive is read, every entry inflated and its CRC and size checked, and the output thrown
// away, on N threads (default: the engine's). Prints the count; exits 1 when an entry failed.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "unzip/Extract.h"
#include "unzip/PosixFileSystem.h"

namespace {

class Discard : public unzip::OutputFile {
 public:
  bool Write(const void*, size_t, std::string*) override { return true; }
  unzip::CommitStatus Commit(unzip::Ticks, unzip::Committed* done, std::string*) override {
    static std::atomic<uint64_t> ids{0};
    *done = {{0, ++ids}, std::nullopt};
    return unzip::CommitStatus::Done;
  }
};

class InMemory : public unzip::PosixFileSystem {
 public:
  bool MakeDirectory(const std::string&, std::string*) override { return true; }
  std::unique_ptr<unzip::Folder> OpenTarget(const std::string& path, std::string*) override {
    return std::make_unique<unzip::Folder>(path, unzip::FileId{});
  }
  std::unique_ptr<unzip::Folder> OpenFolder(unzip::Folder& parent, const std::string& name, bool*,
                                            std::string*) override {
    return std::make_unique<unzip::Folder>(parent.path() + "/" + name, unzip::FileId{});
  }
  unzip::FileInfo Stat(unzip::Folder&, const std::string&) override { return {}; }
  std::unique_ptr<unzip::OutputFile> CreateOutput(unzip::Folder&, const std::string&,
                                                  std::string*) override {
    return std::make_unique<Discard>();
  }
  void RemoveLeftovers(unzip::Folder&) override {}
};

}  // namespace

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
  InMemory fs;
  unzip::ExtractResult result =
      unzip::ExtractArchive(argv[at], "memory", {true, true, false}, fs, threads);
  std::printf("%u files inflated\n", result.filesWritten);
  return result.error == unzip::ArchiveError::None && result.problems.empty() ? 0 : 1;
}
