#include "setup/FoldersMade.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "winlib/HandleDeletion.h"
#include "winlib/Owner.h"

namespace {

// Opens Path itself where the system opens links as such (Windows), else what it leads to
// (Wine opens the target of a Unix symbolic link). With Delete the handle can delete it;
// without, it leaves the folder open for listing, which a handle with delete access would
// refuse.
winlib::FileHandle Open(const std::string& path, bool forDeletion) {
  DWORD access = FILE_READ_ATTRIBUTES | (forDeletion ? DELETE | FILE_WRITE_ATTRIBUTES : 0);
  return winlib::FileHandle(::CreateFileA(
      path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// The path the system resolved Handle to, every link followed; empty when it cannot tell.
std::string FinalPath(HANDLE handle) {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    DWORD length = ::GetFinalPathNameByHandleA(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                               FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(length + 1);
  }
}

bool SamePath(const std::string& a, const std::string& b) {
  return !a.empty() && ::lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

void Remove(const std::string& path, const std::string& expected);

void RemoveContent(const std::string& folder, const std::string& reached) {
  WIN32_FIND_DATAA data;
  winlib::FindHandle find(::FindFirstFileA((folder + "\\*").c_str(), &data));
  if (!find) return;
  do {
    std::string name = data.cFileName;
    if (name != "." && name != "..") Remove(folder + "\\" + name, reached + "\\" + name);
  } while (::FindNextFileA(find.get(), &data));
}

// The attributes of what Path opens as, provided the system reaches it at Expected; nullopt
// when it leads elsewhere or cannot be opened.
std::optional<DWORD> AttributesAt(const winlib::FileHandle& handle, const std::string& expected) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!handle || !SamePath(FinalPath(handle.get()), expected) ||
      !::GetFileInformationByHandle(handle.get(), &info)) {
    return std::nullopt;
  }
  return info.dwFileAttributes;
}

// Removes Path, with its content when it is a folder, provided the system reaches it at
// Expected; the handle that is checked last is the one that deletes.
void Remove(const std::string& path, const std::string& expected) {
  {
    winlib::FileHandle entry = Open(path, false);
    std::optional<DWORD> attributes = AttributesAt(entry, expected);
    if (!attributes) return;
    // A link opened as itself is deleted as a link; what it leads to is never looked into.
    if ((*attributes & FILE_ATTRIBUTE_DIRECTORY) && !(*attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      RemoveContent(path, expected);
    }
  }
  winlib::FileHandle entry = Open(path, true);
  std::optional<DWORD> attributes = AttributesAt(entry, expected);
  if (!attributes) return;
  // A read-only mark that came with the archive would refuse the deletion; it goes first.
  winlib::DeleteThroughHandle(entry.get(), *attributes);
}

std::string ReachedPath(const std::string& path) {
  winlib::FileHandle handle = Open(path, false);
  return handle ? FinalPath(handle.get()) : std::string();
}

}  // namespace

void TFoldersMade::Make(const std::string& folder) {
  if (!::CreateDirectoryA(folder.c_str(), nullptr)) return;
  std::string reached = ReachedPath(folder);
  if (!reached.empty()) made_.push_back({folder, reached});
}

void TFoldersMade::RemoveAll() {
  for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder) {
    Remove(folder->path, folder->reached);
  }
  made_.clear();
}
