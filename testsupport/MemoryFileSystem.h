#pragma once
// A file system in memory behind the engine's seam, for the tests, the fuzzer and the
// benchmark. It keeps folders, files and links in a tree of its own, makes each file under
// a temporary name that Commit renames into place as the real seams do, and fails the ways a
// disk fails when a switch in Faults says so. The engine's threads may call it at once.
//
// Paths are relative, with '/': "target", "target/sub/a.txt". A link is a name that is only
// in the way: it leads nowhere, and nothing is ever made through it.
//
// Link it before an engine library (unzip_engine, or the fuzzer's): it takes the temporary
// names' form from the engine and carries no engine of its own.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "unzip/FileSystem.h"

namespace testfs {

struct Faults {
  std::optional<uint64_t> unreadableByte;  // a read of an archive that covers this byte fails
  bool failWrites = false;                 // every write to an output file fails
  std::optional<uint64_t> capacity;        // the bytes of file data the disk holds
  bool refuseFolders = false;              // a missing folder cannot be made
  bool failCommits = false;                // a written file cannot be closed and renamed
};

// The tree's lock. What it guards takes a few map operations, shorter than a thread takes to
// fall asleep and wake on a contended mutex; with the engine's threads each making a file
// every few microseconds, a waiter that spins keeps zipinflate as fast as with no tree.
class SpinLock {
 public:
  void lock() {
    while (held_.exchange(true, std::memory_order_acquire)) {
      while (held_.load(std::memory_order_relaxed)) std::this_thread::yield();
    }
  }
  void unlock() { held_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> held_{false};
};

class MemoryFileSystem : public unzip::FileSystem {
 public:
  // With `archives`, archives are opened there (a real archive on disk) instead of among
  // this file system's files; `faults` do not reach those.
  explicit MemoryFileSystem(unzip::FileSystem* archives = nullptr);
  ~MemoryFileSystem() override;

  // Written files keep their bytes unless told otherwise: the fuzzer and the benchmark keep
  // their sizes only.
  void KeepContents(bool keep) { keepContents_ = keep; }
  // Set before an extraction, not during one.
  Faults& faults() { return faults_; }

  // Make a folder, a file or a link, and the folders above it that are missing.
  void AddFolder(const std::string& path);
  void AddFile(const std::string& path, std::string content, unzip::Ticks modified = 0);
  void AddLink(const std::string& path);
  // Marks a file as held by a writer, as a live extraction holds its temporary file from
  // CreateOutput to Commit, or lets it go again.
  void Hold(const std::string& path, bool held);
  // A file's bytes; nullopt when `path` is not a file.
  std::optional<std::string> Read(const std::string& path) const;
  // Every name below `folder`, relative to it, folders with a '/' at the end.
  std::set<std::string> Tree(const std::string& folder) const;
  // The file data held now, committed or being written.
  uint64_t BytesUsed() const { return used_; }

  char Separator() const override { return '/'; }
  std::unique_ptr<unzip::ArchiveFile> OpenArchive(const std::string& path,
                                                  std::string* error) override;
  bool MakeDirectory(const std::string& path, std::string* error) override;
  std::unique_ptr<unzip::Folder> OpenTarget(const std::string& path, std::string* error) override;
  std::unique_ptr<unzip::Folder> OpenFolder(unzip::Folder& parent, const std::string& name,
                                            bool* isLink, std::string* error) override;
  unzip::FileInfo Stat(unzip::Folder& folder, const std::string& name) override;
  std::unique_ptr<unzip::OutputFile> CreateOutput(unzip::Folder& folder, const std::string& name,
                                                  std::string* error) override;
  void RemoveLeftovers(unzip::Folder& folder) override;
  // Local time is UTC here; a date or time that no calendar has gives nullopt.
  std::optional<unzip::Ticks> LocalToUtc(const unzip::CivilTime& local) override;

  // The process that this file system's temporary files name as their writer.
  static constexpr uint64_t kOwnProcess = 1;
  static constexpr const char* kTemporaryLead = "~mem";

 private:
  class Output;
  struct Node {
    enum class Kind { Folder, File, Link } kind = Kind::File;
    std::shared_ptr<const std::string> content;
    uint64_t size = 0;
    unzip::Ticks modified = 0;
    uint64_t id = 0;
    bool held = false;  // a temporary file that its writer holds
  };
  Node* Find(const std::string& path);
  const Node* Find(const std::string& path) const;
  Node& Put(const std::string& path, Node::Kind kind);  // replaces what was there
  bool Reserve(uint64_t bytes);
  void Release(uint64_t bytes) { used_ -= bytes; }

  unzip::FileSystem* archives_;
  bool keepContents_ = true;
  Faults faults_;
  mutable SpinLock lock_;
  std::map<std::string, Node> nodes_;
  uint64_t ids_ = 0;
  std::atomic<uint64_t> temporaries_{0};
  std::atomic<uint64_t> used_{0};
};

}  // namespace testfs
