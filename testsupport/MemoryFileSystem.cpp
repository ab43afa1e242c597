/*
 * Keeps the whole tree as one flat sorted map from full path to node, so what lies below a folder
 * is found by walking the names that share its prefix. `lock_` guards that map and the id counter,
 * while the byte count is atomic and changes without the lock. A file starts in CreateOutput as a
 * held node under a temporary name, gathers its bytes in Output::Write, and takes its final name
 * in Commit. An Output destroyed without a successful Commit gives its bytes back and removes its
 * node.
 */
#include "testsupport/MemoryFileSystem.h"

#include <chrono>
#include <cstring>

namespace testfs {
namespace {

using unzip::Ticks;

// "target/sub/a.txt" gives "target/sub". A name without a slash gives the empty string, which
// stands for the root and has no node of its own.
std::string ParentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

// Whole seconds are shifted from the Unix epoch to the tick epoch before scaling, so the result is
// always a multiple of kTicksPerSecond.
Ticks Now() {
  auto since1970 = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return (since1970.count() + unzip::kUnixEpochSeconds) * unzip::kTicksPerSecond;
}

// Shares ownership of an immutable string, so an open archive keeps reading the same bytes even
// after its file is replaced or removed from the tree.
class MemoryArchive : public unzip::ArchiveFile {
 public:
  MemoryArchive(std::shared_ptr<const std::string> bytes, std::optional<uint64_t> unreadable)
      : bytes_(std::move(bytes)), unreadable_(unreadable) {}
  uint64_t Size() const override { return bytes_->size(); }
  std::optional<size_t> ReadAt(uint64_t offset, void* buffer, size_t size,
                               std::string* error) override {
    if (offset >= bytes_->size()) return 0;
    size_t n = static_cast<size_t>(std::min<uint64_t>(size, bytes_->size() - offset));
    // The byte counts as covered only within the clipped range: a read of 50 bytes at offset 100
    // fails for byte 149 but not for 150. Comparing the difference with `n` avoids an `offset + n`
    // that could wrap.
    if (unreadable_ && *unreadable_ >= offset && *unreadable_ - offset < n) {
      *error = "read(archive at " + std::to_string(offset) + "): I/O error";
      return std::nullopt;
    }
    std::memcpy(buffer, bytes_->data() + offset, n);
    return n;
  }
  // Another reader of the same bytes: threads never wait for each other's reads.
  std::unique_ptr<unzip::ArchiveFile> Reopen() override {
    return std::make_unique<MemoryArchive>(bytes_, unreadable_);
  }

 private:
  std::shared_ptr<const std::string> bytes_;
  std::optional<uint64_t> unreadable_;
};

}  // namespace

// A file being written: its bytes stay with it, outside the tree's lock, until Commit; the
// tree holds its temporary name meanwhile, as a disk would.
class MemoryFileSystem::Output : public unzip::OutputFile {
 public:
  Output(MemoryFileSystem& fs, std::string temporary, std::string final)
      : fs_(fs), temporary_(std::move(temporary)), final_(std::move(final)) {}
  // Cleans up after a failed or abandoned write. It uses `fs_`, so the file system must outlive
  // its outputs.
  ~Output() override {
    if (committed_) return;
    fs_.Release(size_);
    std::lock_guard<SpinLock> hold(fs_.lock_);
    fs_.nodes_.erase(temporary_);
  }

  bool Write(const void* data, size_t size, std::string* error) override {
    if (fs_.faults_.failWrites) {
      *error = "write(" + final_ + "): I/O error";
      return false;
    }
    // Space is claimed before `size_` grows, so a refused write adds nothing to what the
    // destructor later releases.
    if (!fs_.Reserve(size)) {
      *error = "write(" + final_ + "): No space left on device";
      return false;
    }
    size_ += size;
    if (fs_.keepContents_) content_.append(static_cast<const char*>(data), size);
    return true;
  }

  // The refusals come before anything is changed, so after one the temporary node is still in
  // place and the destructor removes it. The lock is held from the look at the final name to the
  // insert, so no other thread can see the tree between the two names.
  unzip::CommitStatus Commit(Ticks modified, unzip::Committed* done, std::string* error) override {
    if (fs_.faults_.failCommits) {
      *error = "close(" + final_ + "): I/O error";
      return unzip::CommitStatus::Failed;
    }
    std::lock_guard<SpinLock> hold(fs_.lock_);
    Node* existing = fs_.Find(final_);
    if (existing != nullptr && existing->kind == Node::Kind::Link) {
      return unzip::CommitStatus::FinalNameIsLink;
    }
    if (existing != nullptr && existing->kind == Node::Kind::Folder) {
      *error = "rename(" + final_ + "): Is a directory";
      return unzip::CommitStatus::Failed;
    }
    // The temporary file's node under the final name: the rename.
    auto file = fs_.nodes_.extract(temporary_);
    file.key() = final_;
    if (fs_.keepContents_) {
      file.mapped().content = std::make_shared<const std::string>(std::move(content_));
    }
    file.mapped().size = size_;
    file.mapped().held = false;
    file.mapped().modified = modified == unzip::kKeepTime ? Now() : modified;
    *done = unzip::Committed{{0, file.mapped().id}, std::nullopt};
    // The old node has to go before the insert, because inserting a node handle under a key that
    // is already present does not replace the element. Its id and size are read first, since
    // erasing destroys them.
    if (existing != nullptr) {
      done->replaced = unzip::FileIdentity{0, existing->id};
      fs_.Release(existing->size);
      fs_.nodes_.erase(final_);
    }
    fs_.nodes_.insert(std::move(file));
    // From here the reserved bytes belong to the committed file, and the destructor must not
    // release them.
    committed_ = true;
    return unzip::CommitStatus::Done;
  }

 private:
  MemoryFileSystem& fs_;
  std::string temporary_, final_;
  std::string content_;
  uint64_t size_ = 0;
  bool committed_ = false;
};

MemoryFileSystem::MemoryFileSystem(unzip::FileSystem* archives) : archives_(archives) {}
MemoryFileSystem::~MemoryFileSystem() = default;

MemoryFileSystem::Node* MemoryFileSystem::Find(const std::string& path) {
  auto found = nodes_.find(path);
  return found == nodes_.end() ? nullptr : &found->second;
}

const MemoryFileSystem::Node* MemoryFileSystem::Find(const std::string& path) const {
  auto found = nodes_.find(path);
  return found == nodes_.end() ? nullptr : &found->second;
}

// Assigning a fresh Node clears the content, times and held mark of whatever had this path, and
// the new id makes it a different file to anyone comparing identities. The caller must hold
// `lock_`. The reference stays valid while other paths are added.
MemoryFileSystem::Node& MemoryFileSystem::Put(const std::string& path, Node::Kind kind) {
  Node& node = nodes_[path] = Node();
  node.kind = kind;
  node.id = ++ids_;
  return node;
}

// Claims bytes against the capacity, or claims nothing and returns false. With a capacity of 100
// and 70 used, 30 more fit (70 > 70 is false) and 31 do not (70 > 69). Testing `bytes` against the
// capacity first keeps the subtraction from wrapping. When another thread changes the count
// meanwhile, the exchange fails and reloads `used`, so the limit is checked again.
bool MemoryFileSystem::Reserve(uint64_t bytes) {
  uint64_t used = used_.load();
  do {
    if (faults_.capacity && (bytes > *faults_.capacity || used > *faults_.capacity - bytes)) {
      return false;
    }
  } while (!used_.compare_exchange_weak(used, used + bytes));
  return true;
}

void MemoryFileSystem::AddFolder(const std::string& path) {
  if (path.empty()) return;
  // The recursion runs before the lock is taken, because SpinLock is not recursive and a second
  // lock by the same thread would spin forever.
  AddFolder(ParentOf(path));
  std::lock_guard<SpinLock> hold(lock_);
  if (Find(path) == nullptr) Put(path, Node::Kind::Folder);
}

void MemoryFileSystem::AddFile(const std::string& path, std::string content, Ticks modified) {
  AddFolder(ParentOf(path));
  std::lock_guard<SpinLock> hold(lock_);
  // The old size must be released before Put wipes the node that records it. The new size is then
  // added without Reserve, so files added this way count towards the capacity but are never
  // refused by it.
  if (const Node* old = Find(path)) Release(old->size);
  uint64_t size = content.size();
  used_ += size;
  Node& file = Put(path, Node::Kind::File);
  file.content = std::make_shared<const std::string>(std::move(content));
  file.size = size;
  file.modified = modified;
}

void MemoryFileSystem::AddLink(const std::string& path) {
  AddFolder(ParentOf(path));
  std::lock_guard<SpinLock> hold(lock_);
  Put(path, Node::Kind::Link);
}

void MemoryFileSystem::Hold(const std::string& path, bool held) {
  std::lock_guard<SpinLock> hold(lock_);
  if (Node* node = Find(path); node != nullptr && node->kind == Node::Kind::File) node->held = held;
}

std::optional<std::string> MemoryFileSystem::Read(const std::string& path) const {
  std::lock_guard<SpinLock> hold(lock_);
  const Node* node = Find(path);
  if (node == nullptr || node->kind != Node::Kind::File) return std::nullopt;
  // A file written while contents were not kept has no string, and reads as empty whatever its
  // recorded size.
  return node->content ? *node->content : std::string();
}

std::set<std::string> MemoryFileSystem::Tree(const std::string& folder) const {
  std::lock_guard<SpinLock> hold(lock_);
  std::set<std::string> names;
  // The slash at the end keeps siblings out: "target/" matches "target/a.txt" but not
  // "target2/a.txt". An empty folder gives an empty lead, which matches the whole tree.
  std::string lead = folder.empty() ? std::string() : folder + "/";
  for (auto it = nodes_.lower_bound(lead); it != nodes_.end(); ++it) {
    if (it->first.compare(0, lead.size(), lead) != 0) break;
    if (it->first.size() == lead.size()) continue;
    names.insert(it->first.substr(lead.size()) +
                 (it->second.kind == Node::Kind::Folder ? "/" : ""));
  }
  return names;
}

std::unique_ptr<unzip::ArchiveFile> MemoryFileSystem::OpenArchive(const std::string& path,
                                                                  std::string* error) {
  if (archives_ != nullptr) return archives_->OpenArchive(path, error);
  std::lock_guard<SpinLock> hold(lock_);
  const Node* node = Find(path);
  if (node == nullptr || node->kind != Node::Kind::File) {
    *error = "open(" + path + "): No such file";
    return nullptr;
  }
  // A file without kept contents opens as an archive of zero bytes.
  auto bytes = node->content ? node->content : std::make_shared<const std::string>();
  return std::make_unique<MemoryArchive>(std::move(bytes), faults_.unreadableByte);
}

// Makes one level only, so the parent must already be a folder unless it is the root. An existing
// folder succeeds even when `refuseFolders` is set, since that switch is looked at last.
bool MemoryFileSystem::MakeDirectory(const std::string& path, std::string* error) {
  std::lock_guard<SpinLock> hold(lock_);
  if (const Node* node = Find(path)) {
    if (node->kind == Node::Kind::Folder) return true;
    *error = "mkdir(" + path + "): File exists";
    return false;
  }
  std::string parent = ParentOf(path);
  if (!parent.empty() && (Find(parent) == nullptr || Find(parent)->kind != Node::Kind::Folder)) {
    *error = "mkdir(" + path + "): No such file or directory";
    return false;
  }
  if (faults_.refuseFolders) {
    *error = "mkdir(" + path + "): Permission denied";
    return false;
  }
  Put(path, Node::Kind::Folder);
  return true;
}

std::unique_ptr<unzip::Folder> MemoryFileSystem::OpenTarget(const std::string& path,
                                                            std::string* error) {
  std::lock_guard<SpinLock> hold(lock_);
  const Node* node = Find(path);
  if (node == nullptr || node->kind != Node::Kind::Folder) {
    *error = path + ": not a folder";
    return nullptr;
  }
  return std::make_unique<unzip::Folder>(path, unzip::FileIdentity{0, node->id});
}

// Opens a folder below `parent`, making it if it is missing. The search and the Put share one hold
// of the lock, so two threads that ask for the same missing folder get the same identity. For a
// link the result is null with `isLink` set and `error` untouched. `isLink` is not cleared on the
// other paths, so the caller must set it to false first.
std::unique_ptr<unzip::Folder> MemoryFileSystem::OpenFolder(unzip::Folder& parent,
                                                            const std::string& name,
                                                            bool* isLink, std::string* error) {
  std::string path = Join(parent.path(), name);
  std::lock_guard<SpinLock> hold(lock_);
  const Node* node = Find(path);
  if (node == nullptr) {
    if (faults_.refuseFolders) {
      *error = "mkdir(" + path + "): Permission denied";
      return nullptr;
    }
    node = &Put(path, Node::Kind::Folder);
  }
  if (node->kind == Node::Kind::Link) {
    *isLink = true;
    return nullptr;
  }
  if (node->kind != Node::Kind::Folder) {
    *error = path + ": not a folder";
    return nullptr;
  }
  return std::make_unique<unzip::Folder>(path, unzip::FileIdentity{0, node->id});
}

unzip::FileInfo MemoryFileSystem::Stat(unzip::Folder& folder, const std::string& name) {
  std::lock_guard<SpinLock> hold(lock_);
  const Node* node = Find(Join(folder.path(), name));
  if (node == nullptr) return {};
  return {true, node->kind == Node::Kind::Folder, node->kind == Node::Kind::Link, node->modified};
}

std::unique_ptr<unzip::OutputFile> MemoryFileSystem::CreateOutput(unzip::Folder& folder,
                                                                  const std::string& name,
                                                                  std::string*) {
  // The atomic counter gives concurrent calls different numbers, so the name can be formed before
  // the lock is taken.
  std::string temporary = Join(
      folder.path(), unzip::TemporaryFileName(kTemporaryLead, kOwnProcess, temporaries_++));
  std::string final = Join(folder.path(), name);
  {
    std::lock_guard<SpinLock> hold(lock_);
    // The node is marked held under the same lock that adds it, so RemoveLeftovers in another
    // thread cannot take it for a leftover.
    Put(temporary, Node::Kind::File).held = true;
  }
  return std::make_unique<Output>(*this, std::move(temporary), std::move(final));
}

void MemoryFileSystem::RemoveLeftovers(unzip::Folder& folder) {
  // Only names that start with the lead can be temporary files: they sort together.
  std::string lead = Join(folder.path(), kTemporaryLead);
  std::lock_guard<SpinLock> hold(lock_);
  for (auto it = nodes_.lower_bound(lead); it != nodes_.end();) {
    if (it->first.compare(0, lead.size(), lead) != 0) break;
    // Cuts the folder's part off the path: for "target/~mem" the lead has 11 characters, and 11 -
    // 4 = 7 is where the name begins. A slash still in the name means the entry lies deeper,
    // inside a folder whose name starts with the lead, and it is left alone.
    std::string name = it->first.substr(lead.size() - std::strlen(kTemporaryLead));
    if (name.find('/') == std::string::npos && it->second.kind == Node::Kind::File &&
        !it->second.held && unzip::IsTemporaryFileName(kTemporaryLead, name)) {
      Release(it->second.size);
      // `erase` returns the next element, as the erased iterator is no longer valid.
      it = nodes_.erase(it);
    } else {
      ++it;
    }
  }
}

std::optional<Ticks> MemoryFileSystem::LocalToUtc(const unzip::CivilTime& t) {
  static constexpr int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  // The month is checked before it indexes `kDaysIn`. Years before 1601 are refused because ticks
  // are counted from 1601-01-01, which gives 0.
  if (t.year < 1601 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > kDaysIn[t.month - 1] + (t.month == 2 && leap ? 1 : 0) || t.hour < 0 ||
      t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59) {
    return std::nullopt;
  }
  // Days from 0001-01-01 to the first day of `year`, in the Gregorian calendar.
  auto daysBefore = [](int64_t year) {
    int64_t y = year - 1;
    return 365 * y + y / 4 - y / 100 + y / 400;
  };
  // For 1970-01-01 this is 719162 - 584388 = 134774 days. The day of the month counts from 1,
  // hence the - 1.
  int64_t days = daysBefore(t.year) - daysBefore(1601) + t.day - 1;
  for (int month = 1; month < t.month; ++month) days += kDaysIn[month - 1];
  // The table gives February 28 days, so the leap day is added once February is past: 2024-03-01
  // is 31 + 28 + 1 = 60 days into its year.
  if (t.month > 2 && leap) ++days;
  int64_t seconds = days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
  return seconds * unzip::kTicksPerSecond;
}

}  // namespace testfs
