#include "setup/DataFolder.h"

#include <windows.h>

#include <optional>

#include "pathtext/PathText.h"
#include "winlib/EntryItself.h"
#include "winlib/Error.h"
#include "winlib/FileIdentity.h"
#include "winlib/Path.h"
#include "winlib/Wide.h"

using winlib::FileIdentity;
using winlib::IdentityOf;

TDataFolder::TDataFolder(const std::string& installDir, const std::string& name)
    : path_(installDir + name) {
  std::string install = pathtext::WithoutTrailingSeparators(installDir);
  std::optional<FileIdentity> installIdentity = IdentityOf(winlib::ToWide(install), true);
  if (!installIdentity) {
    refusal_ = "cannot be judged: the install folder " + install + " cannot be opened: " +
               winlib::SystemMessage(::GetLastError());
    return;
  }
  std::wstring path = winlib::ToWide(path_);
  // Windows opens a junction or symbolic link itself with FILE_FLAG_OPEN_REPARSE_POINT; Wine
  // opens what a Unix link leads to whatever the flags, but shows the link by its path with
  // FILE_ATTRIBUTE_REPARSE_POINT, and names the target as the handle's final path. Listing
  // access makes the handle count in the folder's sharing (one with attribute access alone
  // does not), so a rename, which needs delete access, is refused while it is open.
  folder_.reset(::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!folder_) {
    refusal_ = "cannot be opened: " + winlib::SystemMessage(::GetLastError());
    return;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(folder_.get(), &info)) {
    refusal_ = "cannot be examined: " + winlib::SystemMessage(::GetLastError());
    return;
  }
  // Listed by path only once the folder is open: it cannot be renamed from now on. The listing
  // gives the name as the disk spells it, whatever letter case the configuration wrote.
  WIN32_FIND_DATAW listed;
  std::wstring entry = winlib::ToWide(pathtext::WithoutTrailingSeparators(path_));
  winlib::FindHandle find(::FindFirstFileW(entry.c_str(), &listed));
  if (!find) {
    refusal_ = "cannot be examined: " + winlib::SystemMessage(::GetLastError());
    return;
  }
  if ((info.dwFileAttributes | listed.dwFileAttributes) & FILE_ATTRIBUTE_REPARSE_POINT) {
    refusal_ = "is a link to another place";
    return;
  }
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    refusal_ = "is not a folder";
    return;
  }
  FileIdentity identity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  if (identity == *installIdentity) return;
  // Inside means directly inside: what was opened is the entry that the install folder lists.
  if (!winlib::IsListedEntry(folder_.get(), {*installIdentity, {}}, listed.cFileName)) {
    refusal_ = "is not inside the install folder " + install;
  }
}
