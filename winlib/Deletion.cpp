#include "winlib/Deletion.h"

#include <vector>

#include "winlib/Error.h"

namespace winlib {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kForListing = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD kForDeletion = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;

const char kLinkReason[] =
    "It is a link, and this system opens what it leads to instead of the link, so it is not "
    "removed.";
const char kReplacedReason[] = "It was replaced by another entry while it was being removed.";

// Opens Path as itself where the system can: Windows opens a link as such with
// FILE_FLAG_OPEN_REPARSE_POINT; Wine opens what a Unix symbolic link leads to whatever the flag.
FileHandle OpenAsItself(const std::wstring& path, DWORD access) {
  return FileHandle(::CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                  nullptr));
}

// What Handle is open on, from one call: its attributes and its identity (FileIdentity.h).
struct Examined {
  DWORD attributes = 0;
  FileIdentity identity;
};

std::optional<Examined> Examine(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return Examined{info.dwFileAttributes,
                  {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow}};
}

bool SameName(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool IsRealFolder(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Whether Handle, opened as Name in the folder with identity Parent and listed there with
// Listed attributes, is that entry and not what a link leads to: the system's own path for it
// ends with Name, in a folder of Parent's identity. A handle that shows a link was opened as the
// link; one that does not, for an entry listed as a link, was opened at what it leads to.
bool IsItself(HANDLE handle, const Examined& opened, const std::wstring& name,
              const FileIdentity& parent, DWORD listed) {
  bool openedLink = opened.attributes & FILE_ATTRIBUTE_REPARSE_POINT;
  if (!openedLink && (listed & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  std::wstring final = FinalPath(handle);
  std::size_t cut = final.find_last_of(L'\\');
  if (cut == std::wstring::npos || !SameName(final.substr(cut + 1), name)) return false;
  return IdentityOf(final.substr(0, cut + 1), true) == parent;
}

std::wstring Join(const std::wstring& folder, const std::wstring& name) {
  return folder.back() == L'\\' ? folder + name : folder + L'\\' + name;
}

struct Listed {
  std::wstring name;
  DWORD attributes;
};

// The entries of the folder open as Handle, read through the handle itself so that they are
// the entries of the folder that was checked, whatever its path reaches by now.
bool ListFolder(HANDLE handle, std::vector<Listed>& entries) {
  alignas(LONGLONG) BYTE buffer[64 * 1024];
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  while (::GetFileInformationByHandleEx(handle, kind, buffer, sizeof buffer)) {
    kind = FileIdBothDirectoryInfo;
    for (BYTE* at = buffer;;) {
      auto* entry = reinterpret_cast<FILE_ID_BOTH_DIR_INFO*>(at);
      std::wstring name(entry->FileName, entry->FileNameLength / sizeof(WCHAR));
      if (name != L"." && name != L"..") entries.push_back({std::move(name), entry->FileAttributes});
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
  return ::GetLastError() == ERROR_NO_MORE_FILES;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Splits Path at its last separator into the folder that holds it and its name; nothing for a
// root (of a drive or a share), which no folder lists.
std::optional<std::pair<std::wstring, std::wstring>> SplitPath(std::wstring path) {
  if (path.size() > 1 && IsSeparator(path.back())) path.pop_back();
  std::size_t cut = path.find_last_of(L"\\/");
  if (cut == std::wstring::npos || cut == 0) return std::nullopt;
  std::wstring name = path.substr(cut + 1);
  std::wstring parent = path.substr(0, cut);
  bool server = parent.size() >= 2 && IsSeparator(parent[0]) && IsSeparator(parent[1]) &&
                parent.find_first_of(L"\\/", 2) == std::wstring::npos;
  if (server) return std::nullopt;
  if (parent.back() == L':') parent += L'\\';
  return std::make_pair(parent, name);
}

}  // namespace

// The walk: each entry is opened as itself, checked, and deleted through that handle; a
// folder is listed through a handle of its own and goes once all it held has gone.
class DeletionWalk {
 public:
  DeletionWalk(DeletionReport& report, DeletionProgress* progress)
      : report_(report), progress_(progress) {}

  // The entry Name of the folder Folder (identity Parent), listed there with Listed.
  // Expected, when given, is the identity the entry must have.
  void Remove(const std::wstring& folder, const FileIdentity& parent, const std::wstring& name,
              DWORD listed, const FileIdentity* expected = nullptr) {
    std::wstring path = Join(folder, name);
    if (Stopping()) return CountLeft(path, listed);
    if (progress_) progress_->Removing(path, report_.removed);
    if (IsRealFolder(listed)) {
      std::optional<CheckedFolder> checked = Check(path, parent, name, listed, expected);
      if (checked) RemoveFolder(*checked);
    } else {
      RemoveFile(path, parent, name, listed, expected);
    }
  }

  // Opens the real folder Path as Name of the folder with identity Parent, and checks it.
  std::optional<CheckedFolder> Check(const std::wstring& path, const FileIdentity& parent,
                                     const std::wstring& name, DWORD listed,
                                     const FileIdentity* expected) {
    FileHandle listing = OpenAsItself(path, kForListing);
    std::optional<Examined> opened;
    if (listing) opened = Examine(listing.get());
    if (!opened) {
      Failed(path);
    } else if (!IsItself(listing.get(), *opened, name, parent, listed) ||
               !IsRealFolder(opened->attributes)) {
      Remains(path, kLinkReason);
    } else if (expected && !(opened->identity == *expected)) {
      Remains(path, kReplacedReason);
    } else {
      return CheckedFolder(path, std::move(listing), opened->identity);
    }
    return std::nullopt;
  }

  // Everything Folder holds, then Folder itself. The right to delete the folder is asked for
  // only now, on a handle opened anew that must reach the folder that was emptied: a caller
  // that takes only a file out of a folder needs no right over the folder itself.
  void RemoveFolder(CheckedFolder& folder) {
    std::size_t before = report_.remaining;
    std::vector<Listed> entries;
    if (!ListFolder(folder.listing_.get(), entries)) return Failed(folder.path_);
    for (const Listed& entry : entries) {
      Remove(folder.path_, folder.identity_, entry.name, entry.attributes);
    }
    folder.listing_.reset();
    if (report_.remaining != before) return;  // it stays only for what it holds
    FileHandle handle = OpenAsItself(folder.path_, kForDeletion);
    if (!handle) return Failed(folder.path_);
    std::optional<Examined> opened = Examine(handle.get());
    if (!opened) return Failed(folder.path_);
    if (!(opened->identity == folder.identity_)) return Remains(folder.path_, kReplacedReason);
    Delete(folder.path_, handle.get(), opened->attributes);
  }

  // A file, or a link that the folder lists.
  void RemoveFile(const std::wstring& path, const FileIdentity& parent, const std::wstring& name,
                  DWORD listed, const FileIdentity* expected = nullptr) {
    FileHandle handle = OpenAsItself(path, kForDeletion);
    if (!handle) return Failed(path);
    std::optional<Examined> opened = Examine(handle.get());
    if (!opened) return Failed(path);
    if (!IsItself(handle.get(), *opened, name, parent, listed)) return Remains(path, kLinkReason);
    if (expected && !(opened->identity == *expected)) return Remains(path, kReplacedReason);
    Delete(path, handle.get(), opened->attributes);
  }

  void Remains(const std::wstring& path, const std::string& reason) {
    if (report_.remaining++ == 0) {
      report_.firstRemaining = path;
      report_.firstReason = reason;
    }
  }

 private:
  void Delete(const std::wstring& path, HANDLE handle, DWORD attributes) {
    if (DeleteThroughHandle(handle, attributes)) {
      ++report_.removed;
    } else {
      Failed(path);
    }
  }

  void Failed(const std::wstring& path) { Remains(path, SystemMessage(::GetLastError())); }

  bool Stopping() {
    if (!report_.cancelled && progress_ && progress_->Cancelled()) report_.cancelled = true;
    return report_.cancelled;
  }

  // After a cancel: what stays, counted as the walk counts what it cannot remove. Only counted,
  // so the listing by path does no harm where a link leads elsewhere.
  void CountLeft(const std::wstring& path, DWORD listed) {
    std::size_t before = report_.remaining;
    if (IsRealFolder(listed)) {
      WIN32_FIND_DATAW data;
      FindHandle find(::FindFirstFileW(Join(path, L"*").c_str(), &data));
      if (find) {
        do {
          std::wstring name = data.cFileName;
          if (name != L"." && name != L"..") CountLeft(Join(path, name), data.dwFileAttributes);
        } while (::FindNextFileW(find.get(), &data));
      }
    }
    if (report_.remaining == before) Remains(path, "");
  }

  DeletionReport& report_;
  DeletionProgress* progress_;
};

namespace {

// An entry as the folder that holds it lists it.
struct Placed {
  std::wstring folder;
  FileIdentity parent;
  std::wstring name;
  DWORD listed;
};

// The entry Name of Folder as the folder lists it, with its long name; nothing when it is not
// there, or when Name is not one entry's name (a wildcard would list others; Report says so).
std::optional<Listed> FindListed(const std::wstring& folder, const std::wstring& name,
                                 DeletionWalk& walk) {
  std::wstring path = Join(folder, name);
  if (name.empty() || name.find_first_of(L"*?\\/") != std::wstring::npos) {
    walk.Remains(path, SystemMessage(ERROR_INVALID_NAME));
    return std::nullopt;
  }
  WIN32_FIND_DATAW data;
  FindHandle find(::FindFirstFileW(path.c_str(), &data));
  if (!find) {
    DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      walk.Remains(path, SystemMessage(error));
    }
    return std::nullopt;
  }
  // Given by its short name, the entry is named by its long one in the system's final path.
  if (!SameName(data.cFileName, name) && !SameName(data.cAlternateFileName, name)) {
    walk.Remains(path, SystemMessage(ERROR_INVALID_NAME));
    return std::nullopt;
  }
  return Listed{data.cFileName, data.dwFileAttributes};
}

// The entry Path as its folder lists it: the folder, with its identity, the entry's own name
// there and its attributes; nothing when it does not exist or cannot be judged (the walk's
// report says why then).
std::optional<Placed> Place(const std::wstring& path, DeletionWalk& walk) {
  std::optional<std::pair<std::wstring, std::wstring>> split = SplitPath(path);
  if (!split) {
    walk.Remains(path, SystemMessage(ERROR_INVALID_NAME));
    return std::nullopt;
  }
  std::optional<Listed> listed = FindListed(split->first, split->second, walk);
  if (!listed) return std::nullopt;
  std::optional<FileIdentity> parent = IdentityOf(split->first, true);
  if (!parent) {
    walk.Remains(path, SystemMessage(::GetLastError()));
    return std::nullopt;
  }
  return Placed{split->first, *parent, listed->name, listed->attributes};
}

}  // namespace

std::optional<CheckedFolder> CheckedFolder::Open(const std::wstring& path, DeletionReport& report,
                                                 const FileIdentity* expected) {
  DeletionWalk walk(report, nullptr);
  std::optional<Placed> placed = Place(path, walk);
  if (!placed) return std::nullopt;
  std::wstring full = Join(placed->folder, placed->name);
  if (!IsRealFolder(placed->listed)) {
    bool link = placed->listed & FILE_ATTRIBUTE_REPARSE_POINT;
    walk.Remains(full, link ? kLinkReason : SystemMessage(ERROR_DIRECTORY));
    return std::nullopt;
  }
  return walk.Check(full, placed->parent, placed->name, placed->listed, expected);
}

void CheckedFolder::RemoveFile(const std::wstring& name, DeletionReport& report) {
  DeletionWalk walk(report, nullptr);
  std::optional<Listed> listed = FindListed(path_, name, walk);
  if (!listed) return;
  std::wstring path = Join(path_, listed->name);
  if (IsRealFolder(listed->attributes)) return walk.Remains(path, SystemMessage(ERROR_DIRECTORY));
  walk.RemoveFile(path, identity_, listed->name, listed->attributes);
}

void CheckedFolder::RemoveAll(DeletionReport& report, DeletionProgress* progress) {
  DeletionWalk walk(report, progress);
  walk.RemoveFolder(*this);
}

DeletionReport DeleteTree(const std::wstring& path, DeletionProgress* progress,
                          const FileIdentity* expected) {
  DeletionReport report;
  DeletionWalk walk(report, progress);
  std::optional<Placed> placed = Place(path, walk);
  if (placed) walk.Remove(placed->folder, placed->parent, placed->name, placed->listed, expected);
  return report;
}

DeletionReport DeleteOneFile(const std::wstring& path) {
  DeletionReport report;
  std::optional<std::pair<std::wstring, std::wstring>> split = SplitPath(path);
  if (!split) {
    DeletionWalk(report, nullptr).Remains(path, SystemMessage(ERROR_INVALID_NAME));
    return report;
  }
  std::optional<CheckedFolder> folder = CheckedFolder::Open(split->first, report);
  if (folder) folder->RemoveFile(split->second, report);
  return report;
}

}  // namespace winlib
