#include "unzip/Win32FileSystem.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

namespace unzip {
namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                     nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
  return wide;
}

std::string Utf8(const wchar_t* text, int length) {
  int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
  return out;
}

// "CreateFileW(C:\x): Access is denied." with the system's text; read GetLastError first.
std::string CallFailed(const char* call, const std::string& arg, DWORD code) {
  wchar_t* buffer = nullptr;
  DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length != 0 && buffer != nullptr) text = Utf8(buffer, static_cast<int>(length));
  if (buffer != nullptr) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  if (text.empty()) text = "error " + std::to_string(code);
  return std::string(call) + "(" + arg + "): " + text;
}

Ticks FromFileTime(const FILETIME& t) {
  return static_cast<Ticks>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

FILETIME ToFileTime(Ticks ticks) {
  FILETIME t;
  t.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks));
  t.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
  return t;
}

class Win32ArchiveFile : public ArchiveFile {
 public:
  Win32ArchiveFile(HANDLE file, uint64_t size) : file_(file), size_(size) {}
  ~Win32ArchiveFile() override { ::CloseHandle(file_); }
  uint64_t Size() const override { return size_; }
  std::optional<size_t> ReadAt(uint64_t offset, void* buffer, size_t size,
                               std::string* error) override {
    size_t done = 0;
    while (done < size) {
      OVERLAPPED at{};
      uint64_t position = offset + done;
      at.Offset = static_cast<DWORD>(position);
      at.OffsetHigh = static_cast<DWORD>(position >> 32);
      DWORD want = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
      DWORD got = 0;
      if (!::ReadFile(file_, static_cast<char*>(buffer) + done, want, &got, &at)) {
        DWORD code = ::GetLastError();
        if (code == ERROR_HANDLE_EOF) break;
        *error = CallFailed("ReadFile", "archive", code);
        return std::nullopt;
      }
      if (got == 0) break;
      done += got;
    }
    return done;
  }

 private:
  HANDLE file_;
  uint64_t size_;
};

class Win32OutputFile : public OutputFile {
 public:
  Win32OutputFile(HANDLE file, std::wstring temp, std::wstring final, std::string name)
      : file_(file), temp_(std::move(temp)), final_(std::move(final)), name_(std::move(name)) {}
  ~Win32OutputFile() override {
    if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
    if (!committed_) ::DeleteFileW(temp_.c_str());
  }
  bool Write(const void* data, size_t size, std::string* error) override {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 30)), written = 0;
      if (!::WriteFile(file_, p, chunk, &written, nullptr)) {
        *error = CallFailed("WriteFile", name_, ::GetLastError());
        return false;
      }
      p += written;
      size -= written;
    }
    return true;
  }
  bool Commit(Ticks modified, std::string* error) override {
    if (modified != kKeepTime) {
      FILETIME time = ToFileTime(modified);
      ::SetFileTime(file_, nullptr, nullptr, &time);
    }
    HANDLE file = file_;
    file_ = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(file)) {
      *error = CallFailed("CloseHandle", name_, ::GetLastError());
      return false;
    }
    if (!::MoveFileExW(temp_.c_str(), final_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      *error = CallFailed("MoveFileExW", name_, ::GetLastError());
      return false;
    }
    committed_ = true;
    return true;
  }

 private:
  HANDLE file_;
  std::wstring temp_, final_;
  std::string name_;
  bool committed_ = false;
};

}  // namespace

std::unique_ptr<ArchiveFile> Win32FileSystem::OpenArchive(const std::string& path,
                                                          std::string* error) {
  HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = CallFailed("CreateFileW", path, ::GetLastError());
    return nullptr;
  }
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file, &size)) {
    *error = CallFailed("GetFileSizeEx", path, ::GetLastError());
    ::CloseHandle(file);
    return nullptr;
  }
  return std::make_unique<Win32ArchiveFile>(file, static_cast<uint64_t>(size.QuadPart));
}

bool Win32FileSystem::MakeDirectory(const std::string& path, std::string* error) {
  std::wstring wide = Wide(path);
  if (::CreateDirectoryW(wide.c_str(), nullptr)) return true;
  DWORD code = ::GetLastError();
  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return true;
  }
  *error = CallFailed("CreateDirectoryW", path, code);
  return false;
}

FileInfo Win32FileSystem::Stat(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) return {};
  return {true, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
          FromFileTime(data.ftLastWriteTime)};
}

std::unique_ptr<OutputFile> Win32FileSystem::CreateOutput(const std::string& folder,
                                                          const std::string& finalPath,
                                                          std::string* error) {
  static std::atomic<uint32_t> counter{0};
  std::wstring base = Wide(folder) + L"\\~unz" + std::to_wstring(::GetCurrentProcessId()) + L"-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring temp = base + std::to_wstring(counter.fetch_add(1)) + L".tmp";
    HANDLE file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      return std::make_unique<Win32OutputFile>(file, std::move(temp), Wide(finalPath), finalPath);
    }
    DWORD code = ::GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      *error = CallFailed("CreateFileW", finalPath, code);
      return nullptr;
    }
  }
  *error = "no free temporary name in " + folder;
  return nullptr;
}

std::optional<Ticks> Win32FileSystem::LocalToUtc(const CivilTime& local) {
  SYSTEMTIME wall{};
  wall.wYear = static_cast<WORD>(local.year);
  wall.wMonth = static_cast<WORD>(local.month);
  wall.wDay = static_cast<WORD>(local.day);
  wall.wHour = static_cast<WORD>(local.hour);
  wall.wMinute = static_cast<WORD>(local.minute);
  wall.wSecond = static_cast<WORD>(local.second);
  // Unlike LocalFileTimeToFileTime, which applies today's bias, this uses the zone's rule for
  // that date.
  SYSTEMTIME utc{};
  FILETIME time{};
  if (!::TzSpecificLocalTimeToSystemTime(nullptr, &wall, &utc) ||
      !::SystemTimeToFileTime(&utc, &time)) {
    return std::nullopt;
  }
  return FromFileTime(time);
}

}  // namespace unzip
