// libFuzzer target: the whole read path (end records, central directory, names, local
// headers, inflate, CRC, descriptors, update decisions) on arbitrary bytes, in memory.
// Output files are counted, not kept, so a run measures the reader and not the disk.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "unzip/Extract.h"

namespace {

class MemoryArchive : public unzip::ArchiveFile {
 public:
  MemoryArchive(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint64_t Size() const override { return size_; }
  std::optional<size_t> ReadAt(uint64_t offset, void* buffer, size_t size,
                               std::string*) override {
    if (offset >= size_) return 0;
    size_t n = static_cast<size_t>(std::min<uint64_t>(size, size_ - offset));
    std::memcpy(buffer, data_ + offset, n);
    return n;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

class CountingOutput : public unzip::OutputFile {
 public:
  bool Write(const void*, size_t size, std::string*) override {
    written_ += size;
    return true;
  }
  unzip::CommitStatus Commit(unzip::Ticks, unzip::Committed* done, std::string*) override {
    static uint64_t ids = 0;
    *done = {{0, ++ids}, std::nullopt};
    return unzip::CommitStatus::Done;
  }

 private:
  uint64_t written_ = 0;
};

class MemoryFileSystem : public unzip::FileSystem {
 public:
  MemoryFileSystem(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  char Separator() const override { return '/'; }
  std::unique_ptr<unzip::ArchiveFile> OpenArchive(const std::string&, std::string*) override {
    return std::make_unique<MemoryArchive>(data_, size_);
  }
  bool MakeDirectory(const std::string&, std::string*) override { return true; }
  std::unique_ptr<unzip::Folder> OpenTarget(const std::string& path, std::string*) override {
    return std::make_unique<unzip::Folder>(path, unzip::FileId{});
  }
  // Every other folder name is a link, so both outcomes are taken.
  std::unique_ptr<unzip::Folder> OpenFolder(unzip::Folder& parent, const std::string& name,
                                            bool* isLink, std::string*) override {
    std::string path = parent.path() + "/" + name;
    *isLink = std::hash<std::string>{}(path) % 2 == 0;
    if (*isLink) return nullptr;
    return std::make_unique<unzip::Folder>(path, unzip::FileId{});
  }
  // Every other name "exists" with a time in 2000, so update mode takes both branches.
  unzip::FileInfo Stat(unzip::Folder& folder, const std::string& name) override {
    if (std::hash<std::string>{}(folder.path() + "/" + name) % 2 == 0) return {};
    return {true, false, false, (946684800 + unzip::kUnixEpochSeconds) * unzip::kTicksPerSecond};
  }
  std::unique_ptr<unzip::OutputFile> CreateOutput(unzip::Folder&, const std::string&,
                                                  std::string*) override {
    return std::make_unique<CountingOutput>();
  }
  void RemoveLeftovers(unzip::Folder&) override {}
  std::optional<unzip::Ticks> LocalToUtc(const unzip::CivilTime& t) override {
    return ((t.year - 1601) * 366LL * 86400 + t.month * 31LL * 86400 + t.day * 86400LL +
            t.hour * 3600 + t.minute * 60 + t.second) * unzip::kTicksPerSecond;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFileSystem fs(data, size);
  unzip::ExtractOptions options{true, true, (size & 1) != 0};
  // One thread: a run must give the same path through the code for the same input.
  unzip::ExtractResult result = unzip::ExtractArchive("archive", "target", options, fs, 1);
  for (const unzip::Problem& problem : result.problems) (void)unzip::Describe(problem);
  return 0;
}
