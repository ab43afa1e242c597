#include <windows.h>

#include <cstdio>

#include "kitcheck/KitFolder.h"
#include "unzip/Win32FileSystem.h"

namespace kitcheck {
namespace {

std::string AnsiToUtf8(const std::string& ansi) {
  if (ansi.empty()) return {};
  int wide = ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring text(static_cast<size_t>(wide), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), text.data(), wide);
  int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, out.data(), size, nullptr, nullptr);
  return out;
}

class Win32KitFolder : public KitFolder {
 public:
  explicit Win32KitFolder(std::string root) : root_(std::move(root)) {
    if (!root_.empty() && root_.back() != '\\' && root_.back() != '/') root_ += '\\';
  }

  // Setup's own test: the concatenated path names something that is not a folder.
  std::optional<KitFile> FindFile(const std::string& relative) override {
    if (relative.empty() || ClimbsOut(relative)) return std::nullopt;
    std::string path = root_ + relative;
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return std::nullopt;
    }
    return KitFile{path, AnsiToUtf8(path)};
  }

  std::optional<std::string> Read(const KitFile& file, std::string* error) override {
    HANDLE handle = ::CreateFileA(file.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      *error = "CreateFileA failed, error " + std::to_string(::GetLastError());
      return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got != 0) bytes.append(buffer, got);
    ::CloseHandle(handle);
    return bytes;
  }

  unzip::FileSystem& Engine() override { return fs_; }

 private:
  std::string root_;
  unzip::Win32FileSystem fs_;
};

}  // namespace

std::unique_ptr<KitFolder> OpenKitFolder(const std::string& path) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (path.empty() || attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return nullptr;
  }
  return std::make_unique<Win32KitFolder>(path);
}

}  // namespace kitcheck
