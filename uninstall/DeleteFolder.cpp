#include "uninstall/DeleteFolder.h"

#include <windows.h>

#include <optional>

#include "uninstall/Guards.h"
#include "uninstall/ProtectedFolders.h"
#include "winlib/Error.h"
#include "winlib/FileIdentity.h"
#include "winlib/HandleDeletion.h"
#include "winlib/Owner.h"
#include "winlib/Wide.h"

namespace {

using winlib::FinalPath;

bool SameName(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

class TreeRemoval {
 public:
  explicit TreeRemoval(FolderRemoval& result) : result_(result) {}

  // Removes what Folder holds; true when all of it went.
  bool RemoveContents(const std::wstring& folder) {
    size_t before = result_.remaining;
    std::optional<FileIdentity> identity = IdentityOf(folder, false);
    WIN32_FIND_DATAW data;
    winlib::FindHandle find(::FindFirstFileW((folder + L"\\*").c_str(), &data));
    if (!find || !identity) {
      DWORD error = ::GetLastError();
      if (error != ERROR_FILE_NOT_FOUND) Remains(folder, winlib::SystemMessage(error));
      return result_.remaining == before;
    }
    do {
      std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = folder + L"\\" + name;
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        RemoveFolder(path, data.dwFileAttributes);
      } else {
        RemoveEntry(path, name, *identity, data.dwFileAttributes);
      }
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

 public:
  // A file or a link. DeleteFile and RemoveDirectory take a path, and a path may lead through
  // a link to what it points at (under Wine both remove the target of a Unix symbolic link,
  // and Wine lists a link to a file as a plain file). So the entry is opened as itself, checked
  // to be the entry (a link as such, or a file that the system reached in this folder under
  // this name), and deleted through that handle.
  void RemoveEntry(const std::wstring& path, const std::wstring& name, const FileIdentity& folder,
                   DWORD listed) {
    winlib::FileHandle entry(::CreateFileW(
        path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!entry) return Failed(path);
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(entry.get(), &info)) return Failed(path);
    bool isLink = info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
    if (!isLink && !IsEntryItself(entry.get(), name, folder, listed)) {
      return Remains(path, "It is a link, and this system opens what it leads to instead of the "
                           "link, so it is not removed.");
    }
    if (!winlib::DeleteThroughHandle(entry.get(), info.dwFileAttributes)) Failed(path);
  }

 private:
  // Whether Handle, opened by Folder\Name, is that entry and not what a link leads to: the
  // system's own path for it ends with Name, in a folder with Folder's identity. An entry
  // listed as a link never is (the system that lists it so did not open the link itself).
  static bool IsEntryItself(HANDLE handle, const std::wstring& name, const FileIdentity& folder,
                            DWORD listed) {
    if (listed & FILE_ATTRIBUTE_REPARSE_POINT) return false;
    std::wstring final = FinalPath(handle);
    size_t cut = final.find_last_of(L'\\');
    if (cut == std::wstring::npos || !SameName(final.substr(cut + 1), name)) return false;
    std::optional<FileIdentity> parent = IdentityOf(final.substr(0, cut), true);
    return parent && *parent == folder;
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

bool DeleteFileItself(const std::string& path) {
  std::wstring file = winlib::ToWide(path);
  size_t cut = file.find_last_of(L"\\/");
  if (cut == std::wstring::npos) return false;
  std::optional<FileIdentity> folder = IdentityOf(file.substr(0, cut), false);
  WIN32_FIND_DATAW data;
  winlib::FindHandle find(::FindFirstFileW(file.c_str(), &data));
  if (!folder || !find || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  FolderRemoval result;
  TreeRemoval(result).RemoveEntry(file, data.cFileName, *folder, data.dwFileAttributes);
  return result.remaining == 0;
}
