#include "unzip/NativeFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

namespace unzip {
namespace {

std::string CallFailed(const char* call, const std::string& arg) {
  return std::string(call) + "(" + arg + "): " + std::strerror(errno);
}

Ticks ToTicks(const struct timespec& t) {
  return (static_cast<Ticks>(t.tv_sec) + kUnixEpochSeconds) * kTicksPerSecond + t.tv_nsec / 100;
}

struct timespec FromTicks(Ticks ticks) {
  Ticks sinceUnix = ticks - kUnixEpochSeconds * kTicksPerSecond;
  Ticks seconds = sinceUnix / kTicksPerSecond, rest = sinceUnix % kTicksPerSecond;
  if (rest < 0) rest += kTicksPerSecond, --seconds;
  struct timespec t{};
  t.tv_sec = static_cast<time_t>(seconds);
  t.tv_nsec = static_cast<long>(rest * 100);
  return t;
}

class PosixArchiveFile : public ArchiveFile {
 public:
  PosixArchiveFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~PosixArchiveFile() override { ::close(fd_); }
  uint64_t Size() const override { return size_; }
  std::optional<size_t> ReadAt(uint64_t offset, void* buffer, size_t size,
                               std::string* error) override {
    size_t done = 0;
    while (done < size) {
      ssize_t n = ::pread(fd_, static_cast<char*>(buffer) + done, size - done,
                          static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        *error = CallFailed("pread", "archive");
        return std::nullopt;
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return done;
  }
  // pread does not move a shared offset, so each thread's reader is a descriptor of its own
  // on the same open file.
  std::unique_ptr<ArchiveFile> Reopen() override {
    int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixArchiveFile>(fd, size_);
  }

 private:
  int fd_;
  uint64_t size_;
};

constexpr const char* kTemporaryLead = ".unz";

FileIdentity IdOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// A temporary name that no other extractor, thread or process uses; an existing file of
// that name (left by a crash) is passed over by the caller's O_EXCL.
std::string TemporaryName() {
  static std::atomic<uint64_t> counter{0};
  return TemporaryFileName(kTemporaryLead, static_cast<uint64_t>(::getpid()),
                           counter.fetch_add(1));
}

// An open folder: every name below it is looked up relative to this descriptor, so the
// folder stays the one that was checked even if its path is changed meanwhile.
class PosixFolder : public Folder {
 public:
  PosixFolder(int fd, std::string path, FileIdentity id) : Folder(std::move(path), id), fd_(fd) {}
  ~PosixFolder() override { ::close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_;
};

int FdOf(Folder& folder) { return static_cast<PosixFolder&>(folder).fd(); }

// A descriptor closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  explicit operator bool() const { return fd_ >= 0; }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// The live extraction's mark on its temporary file: an exclusive lock on the open file, taken
// before the file has a name or, for a file made by name, before it is written. The system
// drops it when the last descriptor closes, also when the process is killed.
bool Hold(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Whether Fd is the entry Name in the folder Dir, not a file that has replaced it there.
bool IsEntry(int fd, int dir, const char* name) {
  struct stat open{}, entry{};
  return ::fstat(fd, &open) == 0 && ::fstatat(dir, name, &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
         open.st_dev == entry.st_dev && open.st_ino == entry.st_ino;
}

std::string Below(const Folder& folder, const std::string& name) {
  return folder.path() + "/" + name;
}

// Where the system offers it (Linux), the file is written without any name (O_TMPFILE) and
// gets its final name only at Commit, by one link: a file that fails never appears at all,
// and a fresh extraction makes one change to its folder per file instead of two. Over an
// existing file it is linked under a temporary name and renamed, as without O_TMPFILE.
class PosixOutputFile : public OutputFile {
 public:
  // `temp` empty: the file has no name yet.
  PosixOutputFile(int fd, int folder, std::string temp, std::string name, std::string shown)
      : fd_(fd), folder_(folder), temp_(std::move(temp)), name_(std::move(name)),
        shown_(std::move(shown)) {}
  ~PosixOutputFile() override {
    // The name goes while the lock still holds it: once the lock is gone, a sweep may take
    // the name away, and the name may become another extraction's.
    if (!committed_ && !temp_.empty() && fd_ >= 0) ::unlinkat(folder_, temp_.c_str(), 0);
    if (fd_ >= 0) ::close(fd_);
  }
  bool Write(const void* data, size_t size, std::string* error) override {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
      ssize_t n = ::write(fd_, p, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        *error = CallFailed("write", shown_);
        return false;
      }
      p += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }
  CommitStatus Commit(Ticks modified, Committed* done, std::string* error) override {
    if (modified != kKeepTime) {
      struct timespec times[2] = {FromTicks(modified), FromTicks(modified)};
      ::futimens(fd_, times);  // a file system without times still gets the data
    }
    struct stat st{};
    if (::fstat(fd_, &st) != 0) {
      *error = CallFailed("fstat", shown_);
      return CommitStatus::Failed;
    }
    *done = Committed{IdOf(st), std::nullopt};
    if (temp_.empty()) {
      if (LinkAnonymous(error)) {
        committed_ = true;  // the final name was free: nothing to rename, nothing replaced
        return Close(error) ? CommitStatus::Done : CommitStatus::Failed;
      }
      if (errno != EEXIST) return CommitStatus::Failed;
    }
    struct stat existing{};
    if (::fstatat(folder_, name_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
      // Renaming over a link would replace the link, not write through it, but a link where
      // an archived file goes is refused all the same, like a link on the way to it.
      if (S_ISLNK(existing.st_mode)) return CommitStatus::FinalNameIsLink;
      done->replaced = IdOf(existing);
    }
    if (temp_.empty() && !LinkTemporary(error)) return CommitStatus::Failed;
    // The lock lasts while any descriptor of the open file does: a second one keeps the
    // temporary name held from the close, which reports what the writes could not, until it
    // has been renamed.
    Descriptor held(::fcntl(fd_, F_DUPFD_CLOEXEC, 0));
    if (!held) {
      *error = CallFailed("fcntl", shown_);
      return CommitStatus::Failed;
    }
    if (!Close(error)) {
      ::unlinkat(folder_, temp_.c_str(), 0);  // still held, so still this file
      temp_.clear();
      return CommitStatus::Failed;
    }
    if (::renameat(folder_, temp_.c_str(), folder_, name_.c_str()) != 0) {
      *error = CallFailed("rename", shown_);
      ::unlinkat(folder_, temp_.c_str(), 0);
      temp_.clear();
      return CommitStatus::Failed;
    }
    committed_ = true;
    return CommitStatus::Done;
  }

 private:
  bool Close(std::string* error) {
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
      *error = CallFailed("close", shown_);
      return false;
    }
    return true;
  }
  // Gives the anonymous file its final name; false with errno EEXIST when the name is taken.
  bool LinkAnonymous(std::string* error) {
    std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(AT_FDCWD, self.c_str(), folder_, name_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return true;
    }
    if (errno != EEXIST) *error = CallFailed("linkat", shown_);
    return false;
  }
  // Gives the anonymous file a temporary name, for renaming over the existing file.
  bool LinkTemporary(std::string* error) {
    std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string temp = TemporaryName();
      if (::linkat(AT_FDCWD, self.c_str(), folder_, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temp_ = std::move(temp);
        return true;
      }
      if (errno != EEXIST) break;
    }
    *error = CallFailed("linkat", shown_);
    return false;
  }

  int fd_;
  int folder_;
  std::string temp_, name_, shown_;
  bool committed_ = false;
};

}  // namespace

char NativeFileSystem::Separator() const { return '/'; }

std::unique_ptr<ArchiveFile> NativeFileSystem::OpenArchive(const std::string& path,
                                                           std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = CallFailed("open", path);
    return nullptr;
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = path + ": not a regular file";
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixArchiveFile>(fd, static_cast<uint64_t>(st.st_size));
}

bool NativeFileSystem::MakeDirectory(const std::string& path, std::string* error) {
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  int code = errno;
  struct stat st{};
  if (code == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  errno = code;
  *error = CallFailed("mkdir", path);
  return false;
}

std::unique_ptr<Folder> NativeFileSystem::OpenTarget(const std::string& path, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st{};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    *error = CallFailed("open", path);
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixFolder>(fd, path, IdOf(st));
}

std::unique_ptr<Folder> NativeFileSystem::OpenFolder(Folder& parent, const std::string& name,
                                                     bool* isLink, std::string* error) {
  *isLink = false;
  int made = ::mkdirat(FdOf(parent), name.c_str(), 0777);
  int mkdirError = errno;
  // O_NOFOLLOW: a link of this name fails the open instead of being entered.
  int fd = ::openat(FdOf(parent), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st{};
  if (fd >= 0 && ::fstat(fd, &st) == 0) {
    return std::make_unique<PosixFolder>(fd, Below(parent, name), IdOf(st));
  }
  int openError = errno;
  if (fd >= 0) ::close(fd);
  if (::fstatat(FdOf(parent), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
    *isLink = true;
    return nullptr;
  }
  errno = made != 0 && mkdirError != EEXIST ? mkdirError : openError;
  *error = CallFailed(made != 0 && mkdirError != EEXIST ? "mkdir" : "open", Below(parent, name));
  return nullptr;
}

FileInfo NativeFileSystem::Stat(Folder& folder, const std::string& name) {
  struct stat st{};
  if (::fstatat(FdOf(folder), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
  return {true, S_ISDIR(st.st_mode), S_ISLNK(st.st_mode), ToTicks(st.st_mtim)};
}

void NativeFileSystem::TemporaryFileMade(Folder&, const std::string&) {}

std::unique_ptr<OutputFile> NativeFileSystem::CreateOutput(Folder& folder, const std::string& name,
                                                           std::string* error) {
  const int dir = FdOf(folder);
#ifdef O_TMPFILE
  // Linking an anonymous file needs /proc; without it, or on a file system without
  // O_TMPFILE, files get a temporary name from the start.
  static const bool proc = ::access("/proc/self/fd", X_OK) == 0;
  if (proc) {
    Descriptor fd(::openat(dir, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666));
    if (fd && Hold(fd.get())) {
      return std::make_unique<PosixOutputFile>(fd.release(), dir, std::string(), name,
                                               Below(folder, name));
    }
  }
#endif
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = TemporaryName();
    Descriptor fd(
        ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd) {
      if (errno == EEXIST) continue;
      *error = CallFailed("open", Below(folder, name));
      return nullptr;
    }
    TemporaryFileMade(folder, temp);
    if (!Hold(fd.get())) {
      *error = CallFailed("flock", Below(folder, name));
      ::unlinkat(dir, temp.c_str(), 0);
      return nullptr;
    }
    // Between the open and the lock, a sweep may have taken the new file for a leftover and
    // removed it: then it is made again under another name.
    if (!IsEntry(fd.get(), dir, temp.c_str())) continue;
    return std::make_unique<PosixOutputFile>(fd.release(), dir, std::move(temp), name,
                                             Below(folder, name));
  }
  *error = "no free temporary name in " + folder.path();
  return nullptr;
}

void NativeFileSystem::RemoveLeftovers(Folder& folder) {
  int fd = ::dup(FdOf(folder));
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return;
  }
  while (const struct dirent* item = ::readdir(dir)) {
    if (!IsTemporaryFileName(kTemporaryLead, item->d_name)) continue;
    struct stat st{};
    if (::fstatat(FdOf(folder), item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
      continue;  // a device, a FIFO or a link is not opened at all
    }
    // The name may have become something else since: O_NOFOLLOW opens no link, O_NONBLOCK
    // waits for no writer of a FIFO, and only a plain file is taken.
    Descriptor file(::openat(FdOf(folder), item->d_name,
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // A live extraction's file is locked, whoever's it is; a killed one's lock went with it.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;
    // Unlinking works by name: the name must still be the file that was locked.
    if (!IsEntry(file.get(), FdOf(folder), item->d_name)) continue;
    ::unlinkat(FdOf(folder), item->d_name, 0);
  }
  ::closedir(dir);
}

std::optional<Ticks> NativeFileSystem::LocalToUtc(const CivilTime& local) {
  struct tm t{};
  t.tm_year = local.year - 1900;
  t.tm_mon = local.month - 1;
  t.tm_mday = local.day;
  t.tm_hour = local.hour;
  t.tm_min = local.minute;
  t.tm_sec = local.second;
  t.tm_isdst = -1;  // the zone's rule for that date decides
  time_t seconds = ::mktime(&t);
  if (seconds == static_cast<time_t>(-1)) return std::nullopt;
  return (static_cast<Ticks>(seconds) + kUnixEpochSeconds) * kTicksPerSecond;
}

}  // namespace unzip
