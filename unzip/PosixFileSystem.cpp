#include "unzip/PosixFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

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

 private:
  int fd_;
  uint64_t size_;
};

// A temporary name in `folder` that no other extractor, thread or process uses; an existing
// file of that name (left by a crash) is passed over by the caller's O_EXCL.
std::string TemporaryName(const std::string& folder) {
  static std::atomic<uint64_t> counter{0};
  static const std::string process = "/.unz" + std::to_string(::getpid()) + "-";
  std::string temp = folder + process;
  temp += std::to_string(counter.fetch_add(1));
  temp += ".tmp";
  return temp;
}

// Where the system offers it (Linux), the file is written without any name (O_TMPFILE) and
// gets its final name only at Commit, by one link: a file that fails never appears at all,
// and a fresh extraction makes one change to its folder per file instead of two. Over an
// existing file it is linked under a temporary name and renamed, as without O_TMPFILE.
class PosixOutputFile : public OutputFile {
 public:
  // `temp` empty: the file has no name yet.
  PosixOutputFile(int fd, std::string folder, std::string temp, std::string final)
      : fd_(fd), folder_(std::move(folder)), temp_(std::move(temp)), final_(std::move(final)) {}
  ~PosixOutputFile() override {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
  }
  bool Write(const void* data, size_t size, std::string* error) override {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
      ssize_t n = ::write(fd_, p, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        *error = CallFailed("write", final_);
        return false;
      }
      p += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }
  bool Commit(Ticks modified, std::string* error) override {
    if (modified != kKeepTime) {
      struct timespec times[2] = {FromTicks(modified), FromTicks(modified)};
      ::futimens(fd_, times);  // a file system without times still gets the data
    }
    if (temp_.empty() && !LinkAnonymous(error)) return false;
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
      *error = CallFailed("close", final_);
      return false;
    }
    if (!committed_ && ::rename(temp_.c_str(), final_.c_str()) != 0) {
      *error = CallFailed("rename", final_);
      return false;
    }
    committed_ = true;
    return true;
  }

 private:
  // Names the anonymous file: the final name when it is free (then nothing is left to
  // rename), else a temporary name that Commit renames over the existing file.
  bool LinkAnonymous(std::string* error) {
    std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, final_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      committed_ = true;
      return true;
    }
    if (errno != EEXIST) {
      *error = CallFailed("linkat", final_);
      return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string temp = TemporaryName(folder_);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temp_ = std::move(temp);
        return true;
      }
      if (errno != EEXIST) break;
    }
    *error = CallFailed("linkat", final_);
    return false;
  }

  int fd_;
  std::string folder_, temp_, final_;
  bool committed_ = false;
};

}  // namespace

std::unique_ptr<ArchiveFile> PosixFileSystem::OpenArchive(const std::string& path,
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

bool PosixFileSystem::MakeDirectory(const std::string& path, std::string* error) {
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  int code = errno;
  struct stat st{};
  if (code == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  errno = code;
  *error = CallFailed("mkdir", path);
  return false;
}

FileInfo PosixFileSystem::Stat(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {true, S_ISDIR(st.st_mode), ToTicks(st.st_mtim)};
}

std::unique_ptr<OutputFile> PosixFileSystem::CreateOutput(const std::string& folder,
                                                          const std::string& finalPath,
                                                          std::string* error) {
#ifdef O_TMPFILE
  // Linking an anonymous file needs /proc; without it, or on a file system without
  // O_TMPFILE, files get a temporary name from the start.
  static const bool proc = ::access("/proc/self/fd", X_OK) == 0;
  if (proc) {
    int fd = ::open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
    if (fd >= 0) return std::make_unique<PosixOutputFile>(fd, folder, std::string(), finalPath);
  }
#endif
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = TemporaryName(folder);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return std::make_unique<PosixOutputFile>(fd, folder, std::move(temp), finalPath);
    if (errno != EEXIST) {
      *error = CallFailed("open", finalPath);
      return nullptr;
    }
  }
  *error = "no free temporary name in " + folder;
  return nullptr;
}

std::optional<Ticks> PosixFileSystem::LocalToUtc(const CivilTime& local) {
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
