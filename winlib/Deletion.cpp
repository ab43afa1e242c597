#include "winlib/Deletion.h"

#include <winternl.h>

#include <atomic>
#include <memory>
#include <vector>

#include "pathtext/PathText.h"
#include "winlib/EntryItself.h"
#include "winlib/Error.h"
#include "winlib/InFolder.h"
#include "winlib/Path.h"
#include "winlib/WorkCrew.h"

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
// A tree that the archive engine made below folder handles may go deeper than a plain path
// reaches, so a long path is opened in the "\\?\" form.
FileHandle OpenAsItself(const std::wstring& path, DWORD access) {
  return FileHandle(::CreateFileW(LongPathForm(path).c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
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

bool IsRealFolder(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Whether Handle, opened as Name in the folder Parent and listed there as Name with Listed
// attributes, is that entry and not what a link leads to (EntryItself.h). The name the system
// holds for Parent, when known, answers this at any depth: under Wine the final path that
// answers it otherwise is not given past 260 characters. A handle
// that shows a link was opened as the link; one that does not, for an entry listed as a link,
// was opened at what it leads to.
bool IsItself(HANDLE handle, const Examined& opened, const std::wstring& name,
              const ListingFolder& parent, DWORD listed) {
  bool openedLink = opened.attributes & FILE_ATTRIBUTE_REPARSE_POINT;
  if (!openedLink && (listed & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  return IsListedEntry(handle, parent, name);
}

std::wstring Join(const std::wstring& folder, const std::wstring& name) {
  return folder.back() == L'\\' ? folder + name : folder + L'\\' + name;
}

// A checked folder's listing handle, and its identity with the name the system holds for it.
struct HeldFolder {
  HANDLE handle;
  ListingFolder folder;
};

// What became of a file that a held folder lists: gone, left with the system's error, left
// because the handle reached what a link leads to, or not reached before a stop.
struct FileOutcome {
  enum Kind : unsigned char { kNotReached, kRemoved, kFailed, kLink };
  Kind kind = kNotReached;
  DWORD error = 0;
};

// A folder's files go several at a time from this many on; below it the threads' start and
// handing over would cost more than they save.
constexpr std::size_t kTogetherFrom = 8;
// Helpers beside the walk's own thread. Under Wine each file costs a few wineserver round
// trips, and the client's share of the work (the Unix path lookups) overlaps the server's
// for another file; two helpers brought a 20,000-file removal from 1.5x the plain
// FindFirstFileW/DeleteFileW loop to 0.7x of it.
constexpr unsigned kHelpers = 2;

// Opens the entry Name of the folder open as Folder relative to that handle, as itself where
// the system can (FILE_OPEN_REPARSE_POINT: Windows opens a link as such, Wine what a Unix
// symbolic link leads to). Nothing, with the system's error, when it does not open.
FileHandle OpenListed(HANDLE folder, const std::wstring& name, DWORD access) {
  FileHandle handle;
  NTSTATUS status = OpenInFolder(folder, name, access, kShareAll, FILE_OPEN,
                                 FILE_OPEN_FOR_BACKUP_INTENT, &handle);
  if (status < 0) ::SetLastError(DosErrorOf(status));
  return handle;
}

// The file or link Name of the held folder In, listed there with Listed: opened relative to
// the folder's handle, and the entry itself when it is the one the folder lists under Name
// (EntryItself.h: a handle that Wine opened through a link is open on what the link leads to);
// it goes with the attributes the folder listed for it. Safe to call from several threads at
// once.
FileOutcome DeleteListed(const HeldFolder& in, const std::wstring& name, DWORD listed) {
  FileHandle handle = OpenListed(in.handle, name, kForDeletion);
  if (!handle) return {FileOutcome::kFailed, ::GetLastError()};
  if (!IsListedEntry(handle.get(), in.folder, name)) return {FileOutcome::kLink, 0};
  if (!DeleteThroughHandle(handle.get(), listed)) return {FileOutcome::kFailed, ::GetLastError()};
  return {FileOutcome::kRemoved, 0};
}

// Splits Path into the folder that holds it and its name; nothing for a root (of a drive or a
// share), which no folder lists, for a name with no folder before it, and for a name in a root
// that is not one of a drive or a share ("\x", "C:x": whichever drive or folder is current).
std::optional<std::pair<std::wstring, std::wstring>> SplitPath(const std::wstring& path) {
  std::wstring entry = pathtext::WithoutTrailingSeparators(path);
  std::wstring parent = pathtext::FolderAbove(entry);
  if (parent.size() >= entry.size()) return std::nullopt;
  if (!pathtext::IsAbsolute(parent) && parent.size() == pathtext::RootLength(parent)) {
    return std::nullopt;
  }
  return std::make_pair(parent, entry.substr(entry.find_last_of(L"\\/") + 1));
}

}  // namespace

// The walk: each entry is opened as itself, checked, and deleted through that handle; a
// folder is listed through a handle of its own and goes once all it held has gone.
class DeletionWalk {
 public:
  DeletionWalk(DeletionReport& report, DeletionProgress* progress)
      : report_(report), progress_(progress) {}

  // The entry Name of the folder Folder (Parent: its identity, and its held name when known),
  // listed there with Listed.
  // Expected, when given, is the identity the entry must have.
  void Remove(const std::wstring& folder, const ListingFolder& parent, const std::wstring& name,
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

  // Opens the real folder Path as Name of the folder Parent, and checks it.
  std::optional<CheckedFolder> Check(const std::wstring& path, const ListingFolder& parent,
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

  // The root of a drive, which no folder lists and no rename can put anything in the place of:
  // opened as it is, for its entries to be judged against it.
  std::optional<CheckedFolder> CheckRoot(const std::wstring& root) {
    FileHandle listing = OpenAsItself(root, kForListing);
    std::optional<Examined> opened;
    if (listing) opened = Examine(listing.get());
    if (!opened) {
      Failed(root);
      return std::nullopt;
    }
    return CheckedFolder(root, std::move(listing), opened->identity);
  }

  // Everything Folder holds, then Folder itself. The right to delete the folder is asked for
  // only now, on a handle opened anew that must reach the folder that was emptied: a caller
  // that takes only a file out of a folder needs no right over the folder itself.
  void RemoveFolder(CheckedFolder& folder) {
    std::size_t before = report_.remaining;
    std::vector<ListedEntry> entries;
    if (!ListFolder(folder.listing_.get(), &entries)) return Failed(folder.path_);
    HeldFolder held{folder.listing_.get(), {folder.identity_, HeldName(folder.listing_.get())}};
    if (held.folder.heldName.empty()) {
      for (const ListedEntry& entry : entries) {
        Remove(folder.path_, held.folder, entry.name, entry.attributes);
      }
    } else {
      RemoveListedFiles(folder.path_, held, entries);
      for (const ListedEntry& entry : entries) {
        if (IsRealFolder(entry.attributes)) {
          Remove(folder.path_, held.folder, entry.name, entry.attributes);
        }
      }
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

  // The files and links of the held folder at Path, several at a time when there are many.
  // Only this thread tells the progress and asks it whether to stop; what became of each file
  // is counted afterwards in the folder's order, so the report reads as a walk by one thread.
  void RemoveListedFiles(const std::wstring& path, const HeldFolder& held,
                         const std::vector<ListedEntry>& entries) {
    std::vector<const ListedEntry*> files;
    for (const ListedEntry& entry : entries) {
      if (!IsRealFolder(entry.attributes)) files.push_back(&entry);
    }
    std::vector<FileOutcome> outcomes(files.size());
    std::atomic<std::size_t> gone{0};
    std::function<void(std::size_t)> job = [&](std::size_t i) {
      try {
        outcomes[i] = DeleteListed(held, files[i]->name, files[i]->attributes);
      } catch (...) {  // a name that could not be copied
        outcomes[i] = {FileOutcome::kFailed, ERROR_NOT_ENOUGH_MEMORY};
      }
      if (outcomes[i].kind == FileOutcome::kRemoved) ++gone;
    };
    std::function<bool(std::size_t)> goOn = [&](std::size_t i) {
      if (Stopping()) return false;
      if (progress_) progress_->Removing(Join(path, files[i]->name), report_.removed + gone);
      return true;
    };
    if (WorkCrew* crew = files.size() >= kTogetherFrom ? Crew() : nullptr) {
      crew->Run(files.size(), job, goOn);
    } else {
      for (std::size_t i = 0; i < files.size() && goOn(i); ++i) job(i);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
      std::wstring file = Join(path, files[i]->name);
      switch (outcomes[i].kind) {
        case FileOutcome::kRemoved: ++report_.removed; break;
        case FileOutcome::kFailed: Remains(file, SystemMessage(outcomes[i].error)); break;
        case FileOutcome::kLink: Remains(file, kLinkReason); break;
        case FileOutcome::kNotReached: CountLeft(file, files[i]->attributes); break;
      }
    }
  }

  // A file, or a link that the folder lists.
  void RemoveFile(const std::wstring& path, const ListingFolder& parent, const std::wstring& name,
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
      FindHandle find(::FindFirstFileW(LongPathForm(Join(path, L"*")).c_str(), &data));
      if (find) {
        do {
          std::wstring name = data.cFileName;
          if (name != L"." && name != L"..") CountLeft(Join(path, name), data.dwFileAttributes);
        } while (::FindNextFileW(find.get(), &data));
      }
    }
    if (report_.remaining == before) Remains(path, "");
  }

  // The helpers, started the first time a folder has enough files for them.
  WorkCrew* Crew() {
    if (!crew_) crew_ = std::make_unique<WorkCrew>(WorkCrew::HelpersFor(kHelpers));
    return crew_.get();
  }

  DeletionReport& report_;
  DeletionProgress* progress_;
  std::unique_ptr<WorkCrew> crew_;
};

namespace {

// An entry as the folder that holds it lists it.
struct Placed {
  std::wstring folder;
  ListingFolder parent;
  std::wstring name;
  DWORD listed;
};

// The entry Name of Folder as the folder lists it, with its long name; nothing when it is not
// there, or when Name is not one entry's name (a wildcard would list others; Report says so).
std::optional<ListedEntry> FindListed(const std::wstring& folder, const std::wstring& name,
                                      DeletionWalk& walk) {
  std::wstring path = Join(folder, name);
  if (name.empty() || name.find_first_of(L"*?\\/") != std::wstring::npos) {
    walk.Remains(path, SystemMessage(ERROR_INVALID_NAME));
    return std::nullopt;
  }
  WIN32_FIND_DATAW data;
  FindHandle find(::FindFirstFileW(LongPathForm(path).c_str(), &data));
  if (!find) {
    DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      walk.Remains(path, SystemMessage(error));
    }
    return std::nullopt;
  }
  // Given by its short name, the entry is named by its long one in the system's final path.
  if (!SameEntryName(data.cFileName, name) && !SameEntryName(data.cAlternateFileName, name)) {
    walk.Remains(path, SystemMessage(ERROR_INVALID_NAME));
    return std::nullopt;
  }
  return ListedEntry{data.cFileName, data.dwFileAttributes};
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
  std::optional<ListedEntry> listed = FindListed(split->first, split->second, walk);
  if (!listed) return std::nullopt;
  // Opened as the path reaches it, links on the way followed: the entry is judged against the
  // folder it is found in. Its held name judges the entry at any depth (IsItself).
  FileHandle folder(::CreateFileW(LongPathForm(split->first).c_str(), 0, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  std::optional<FileIdentity> parent;
  if (folder) parent = IdentityOf(folder.get());
  if (!parent) {
    walk.Remains(path, SystemMessage(::GetLastError()));
    return std::nullopt;
  }
  return Placed{split->first, {*parent, HeldName(folder.get())}, listed->name, listed->attributes};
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
  std::optional<ListedEntry> listed = FindListed(path_, name, walk);
  if (!listed) return;
  std::wstring path = Join(path_, listed->name);
  if (IsRealFolder(listed->attributes)) return walk.Remains(path, SystemMessage(ERROR_DIRECTORY));
  walk.RemoveFile(path, ListingFolder{identity_, HeldName(listing_.get())}, listed->name, listed->attributes);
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
  // SplitPath keeps the separator of a drive's root alone.
  bool root = pathtext::IsSeparator(split->first.back());
  std::optional<CheckedFolder> folder =
      root ? DeletionWalk(report, nullptr).CheckRoot(split->first)
           : CheckedFolder::Open(split->first, report);
  if (folder) folder->RemoveFile(split->second, report);
  return report;
}

}  // namespace winlib
