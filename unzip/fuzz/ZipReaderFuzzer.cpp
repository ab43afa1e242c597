// libFuzzer target: the whole read path (end records, central directory, names, local
// headers, inflate, CRC, descriptors, update decisions) on arbitrary bytes, in memory.
// Output files keep their sizes only, so a run measures the reader and not the disk.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "testsupport/MemoryFileSystem.h"
#include "unzip/Extract.h"

namespace {

bool Even(const std::string& path) { return std::hash<std::string>{}(path) % 2 == 0; }

// The tests' in-memory file system, where every other folder name is a link and every other
// file name exists with a time in 2000, so that both outcomes of each are taken.
class ScatteredFileSystem : public testfs::MemoryFileSystem {
 public:
  std::unique_ptr<unzip::Folder> OpenFolder(unzip::Folder& parent, const std::string& name,
                                            bool* isLink, std::string* error) override {
    if (Even(parent.path() + "/" + name)) {
      *isLink = true;
      return nullptr;
    }
    return MemoryFileSystem::OpenFolder(parent, name, isLink, error);
  }
  unzip::FileInfo Stat(unzip::Folder& folder, const std::string& name) override {
    if (Even(folder.path() + "/" + name)) return MemoryFileSystem::Stat(folder, name);
    return {true, false, false, (946684800 + unzip::kUnixEpochSeconds) * unzip::kTicksPerSecond};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScatteredFileSystem fs;
  fs.KeepContents(false);
  fs.AddFile("archive", std::string(reinterpret_cast<const char*>(data), size));
  unzip::ExtractOptions options{true, true, (size & 1) != 0};
  // One thread: a run must give the same path through the code for the same input.
  unzip::ExtractResult result = unzip::ExtractArchive("archive", "target", options, fs, 1);
  for (const unzip::Problem& problem : result.problems) (void)unzip::Describe(problem);
  return 0;
}
