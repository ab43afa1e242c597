#include "uninstall/DeleteFolder.h"

#include <windows.h>

#include "uninstall/Guards.h"
#include "uninstall/ProtectedFolders.h"
#include "winlib/Error.h"
#include "winlib/Owner.h"
#include "winlib/Wide.h"

namespace {

class TreeRemoval {
 public:
  explicit TreeRemoval(FolderRemoval& result) : result_(result) {}

  // Removes what Folder holds; true when all of it went.
  bool RemoveContents(const std::wstring& folder) {
    size_t before = result_.remaining;
    WIN32_FIND_DATAW data;
    winlib::FindHandle find(::FindFirstFileW((folder + L"\\*").c_str(), &data));
    if (!find) {
      DWORD error = ::GetLastError();
      if (error != ERROR_FILE_NOT_FOUND) Remains(folder, winlib::SystemMessage(error));
      return result_.remaining == before;
    }
    do {
      std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      RemoveEntry(folder + L"\\" + name, data.dwFileAttributes);
    } while (::FindNextFileW(find.get(), &data));
    return result_.remaining == before;
  }

  // Removes Folder itself after its contents, or counts it when it cannot go for a reason of
  // its own.
  void RemoveFolder(const std::wstring& folder, DWORD attributes) {
    if (!RemoveContents(folder)) return;
    if (attributes & FILE_ATTRIBUTE_READONLY) {
      ::SetFileAttributesW(folder.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    if (!::RemoveDirectoryW(folder.c_str())) Failed(folder);
  }

 private:
  void RemoveEntry(const std::wstring& path, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      RemoveLink(path);
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      RemoveFolder(path, attributes);
    } else {
      if (attributes & FILE_ATTRIBUTE_READONLY) {
        ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
      }
      if (!::DeleteFileW(path.c_str())) Failed(path);
    }
  }

  // DeleteFile and RemoveDirectory take a path, and a path may lead through the link to what
  // it points at (under Wine both remove the target of a Unix symbolic link). The link is
  // opened as itself instead, checked to be the link, and deleted through that handle.
  void RemoveLink(const std::wstring& path) {
    winlib::FileHandle link(::CreateFileW(
        path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!link) return Failed(path);
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(link.get(), &info)) return Failed(path);
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      return Remains(path, "It is a link, and this system opens what it leads to instead of the "
                           "link, so it is not removed.");
    }
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!::SetFileInformationByHandle(link.get(), FileDispositionInfo, &disposition,
                                      sizeof disposition)) {
      Failed(path);
    }
  }

  void Failed(const std::wstring& path) { Remains(path, winlib::SystemMessage(::GetLastError())); }

  void Remains(const std::wstring& path, const std::string& reason) {
    if (result_.remaining++ == 0) {
      result_.firstRemaining = winlib::FromWide(path);
      result_.firstReason = reason;
    }
  }

  FolderRemoval& result_;
};

}  // namespace

FolderRemoval DeleteFolder(const std::string& Path) {
  FolderRemoval result;
  if (Path.empty()) return result;
  FolderVerdict verdict = FolderToDelete(Path, ProtectedFolders());
  if (!verdict.allowed()) {
    result.refusal = verdict.refusal;
    return result;
  }
  std::wstring folder = winlib::ToWide(verdict.folder);
  DWORD attributes = ::GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return result;  // already gone
  TreeRemoval(result).RemoveFolder(folder, attributes);
  return result;
}
