#include "setup/ArchiveEntries.h"

#include <windows.h>

#include <algorithm>
#include <limits>

#include "kit/MainArchive.h"
#include "unzip/EndRecords.h"
#include "unzip/ZipReader.h"
#include "winlib/Error.h"
#include "winlib/Owner.h"

namespace {

// The archive as the engine's scan reads it, through a handle of Setup's own: Setup does
// not load UNZDLL.DLL to size its progress bar.
class HandleArchive : public unzip::ArchiveFile {
 public:
  HandleArchive(HANDLE file, uint64_t size) : file_(file), size_(size) {}
  uint64_t Size() const override { return size_; }
  std::optional<size_t> ReadAt(uint64_t offset, void* buffer, size_t size,
                               std::string* error) override {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!::SetFilePointerEx(file_, at, nullptr, FILE_BEGIN)) {
      *error = winlib::CallFailed("SetFilePointerEx", "archive", ::GetLastError());
      return std::nullopt;
    }
    size_t done = 0;
    while (done < size) {
      DWORD want = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 20));
      DWORD got = 0;
      if (!::ReadFile(file_, static_cast<char*>(buffer) + done, want, &got, nullptr)) {
        *error = winlib::CallFailed("ReadFile", "archive", ::GetLastError());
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

uint32_t Clamp(uint64_t count) {
  return static_cast<uint32_t>(std::min<uint64_t>(count, std::numeric_limits<uint32_t>::max()));
}

winlib::FileHandle OpenArchive(const std::string& path, LARGE_INTEGER* size) {
  winlib::FileHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file && !::GetFileSizeEx(file.get(), size)) return {};
  return file;
}

}  // namespace

uint32_t ArchiveEntryCount(const std::string& path) {
  LARGE_INTEGER size;
  winlib::FileHandle file = OpenArchive(path, &size);
  if (!file) return 0;
  HandleArchive archive(file.get(), static_cast<uint64_t>(size.QuadPart));
  unzip::EndRecords records;
  std::string detail;
  if (unzip::ReadEndRecords(archive, &records, &detail) != unzip::ArchiveError::None) return 0;
  return Clamp(records.entryCount);
}

std::optional<bool> HoldsUninstallerAtTop(const std::string& path) {
  LARGE_INTEGER size;
  winlib::FileHandle file = OpenArchive(path, &size);
  if (!file) return std::nullopt;
  HandleArchive archive(file.get(), static_cast<uint64_t>(size.QuadPart));
  unzip::ArchiveIndex index = unzip::ReadArchiveIndex(archive);
  if (index.error != unzip::ArchiveError::None) return std::nullopt;
  for (const unzip::Entry& entry : index.entries) {
    if (!entry.IsDirectory() && kit::IsTopUninstaller(entry.name)) return true;
  }
  return false;
}
