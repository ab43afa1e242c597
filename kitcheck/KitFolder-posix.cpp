#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "kitcheck/AnsiText.h"
#include "kitcheck/KitFolder.h"
#include "unzip/NativeFileSystem.h"

namespace kitcheck {
namespace {

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The entry of `folder` named `name` without regard to case; the exact name first. Native
// names are UTF-8, so only ASCII letters are folded (the profile rule's fold); kits name
// their files in ASCII.
std::optional<std::string> FindEntry(const std::string& folder, const std::string& name) {
  struct stat info {};
  if (::stat((folder + "/" + name).c_str(), &info) == 0) return name;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* entry = ::readdir(dir)) {
    if (SameProfileName(entry->d_name, name)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

class PosixKitFolder : public KitFolder {
 public:
  explicit PosixKitFolder(std::string root) : root_(std::move(root)) {}

  std::optional<KitFile> FindFile(const std::string& relative) override {
    // A ".." with nothing left to climb out of is the kit's folder climbed out of.
    std::vector<std::string> parts;
    for (const std::string& part : PathParts(relative)) {
      if (part == "..") {
        if (parts.empty()) return std::nullopt;
        parts.pop_back();
      } else if (!part.empty() && part != ".") {
        // A name with ":" means a drive or a stream on Windows: no file of the kit.
        if (part.find(':') != std::string::npos) return std::nullopt;
        parts.push_back(Cp1252ToUtf8(part));
      }
    }
    if (parts.empty()) return std::nullopt;
    std::string path = root_;
    for (const std::string& p : parts) {
      std::optional<std::string> entry = FindEntry(path, p);
      if (!entry) return std::nullopt;
      path += "/" + *entry;
    }
    if (!IsFile(path)) return std::nullopt;
    return KitFile{path, path, {}};
  }

  std::optional<std::string> Read(const KitFile& file, std::string* error) override {
    std::ifstream in(file.path, std::ios::binary);
    if (!in) {
      *error = std::strerror(errno);
      return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  unzip::FileSystem& Engine() override { return fs_; }

 private:
  std::string root_;
  unzip::NativeFileSystem fs_;
};

}  // namespace

std::unique_ptr<KitFolder> OpenKitFolder(const std::string& path) {
  if (!IsFolder(path)) return nullptr;
  return std::make_unique<PosixKitFolder>(path);
}

}  // namespace kitcheck
