#include <windows.h>

#include <cstdio>

#include "kit/PathLength.h"
#include "kitcheck/KitFolder.h"
#include "pathtext/PathText.h"
#include "unzip/NativeFileSystem.h"
#include "winlib/Owner.h"
#include "winlib/Path.h"
#include "winlib/Wide.h"

namespace kitcheck {
namespace {

// The kit's paths may pass what the ANSI calls take (Setup then refuses them, and the checker
// says so), so the checker itself looks through the wide calls in the long form.
std::wstring LongForm(const std::string& path) { return winlib::LongPathForm(winlib::ToWide(path)); }

DWORD AttributesOf(const std::string& path) { return ::GetFileAttributesW(LongForm(path).c_str()); }

class Win32KitFolder : public KitFolder {
 public:
  explicit Win32KitFolder(std::string root) : root_(std::move(root)) {
    if (!root_.empty() && !pathtext::IsSeparator(root_.back())) root_ += '\\';
  }

  // Setup's own test: the concatenated path names something that is not a folder.
  std::optional<KitFile> FindFile(const std::string& relative) override {
    if (relative.empty() || ClimbsOut(relative)) return std::nullopt;
    std::string path = root_ + relative;
    DWORD attributes = AttributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
    return KitFile{path, winlib::FromWide(LongForm(path), CP_UTF8), kit::PathTooLong(path)};
  }

  std::optional<std::string> Read(const KitFile& file, std::string* error) override {
    winlib::FileHandle handle(::CreateFileW(LongForm(file.path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) {
      *error = "CreateFileW failed, error " + std::to_string(::GetLastError());
      return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(handle.get(), buffer, sizeof buffer, &got, nullptr) && got != 0) {
      bytes.append(buffer, got);
    }
    return bytes;
  }

  unzip::FileSystem& Engine() override { return fs_; }

 private:
  std::string root_;
  unzip::NativeFileSystem fs_;
};

}  // namespace

std::unique_ptr<KitFolder> OpenKitFolder(const std::string& path) {
  if (path.empty()) return nullptr;
  DWORD attributes = AttributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
  return std::make_unique<Win32KitFolder>(path);
}

}  // namespace kitcheck
