#include "winlib/FolderLock.h"

#include <windows.h>
#include <winternl.h>

#include <optional>

#include "pathtext/PathText.h"
#include "winlib/EntryItself.h"
#include "winlib/Error.h"
#include "winlib/FileIdentity.h"
#include "winlib/InFolder.h"
#include "winlib/Path.h"
#include "winlib/Wide.h"

namespace winlib {
namespace {

constexpr NTSTATUS kNameNotFound = static_cast<NTSTATUS>(0xC0000034);   // OBJECT_NAME_NOT_FOUND
constexpr NTSTATUS kNoSuchFile = static_cast<NTSTATUS>(0xC000000F);    // NO_SUCH_FILE
constexpr NTSTATUS kDeletePending = static_cast<NTSTATUS>(0xC0000056);  // DELETE_PENDING
constexpr NTSTATUS kIsAFolder = static_cast<NTSTATUS>(0xC00000BA);      // FILE_IS_A_DIRECTORY

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// How often the file may be made by another, or go, between this call's own steps before the
// lock is given up. A name that stays taken but cannot be opened is a link that leads nowhere.
constexpr int kAttempts = 8;

const char kNotItself[] = " is a link or a folder, not a file of its own.";

// Opens (FILE_OPEN) or makes (FILE_CREATE) the file Name of the folder open as Folder, relative
// to that handle. FILE_CREATE fails on any name that is taken, a dangling link's included (the
// host's exclusive create does not follow a link), so nothing is ever made through a link. Read
// and write: Wine takes a shared lock as a read lock on the host file and an exclusive one as a
// write lock, each of which the host grants only on a file open for it.
NTSTATUS OpenLockFile(HANDLE folder, const std::wstring& name, ULONG disposition, ULONG share,
                      FileHandle& file) {
  return OpenInFolder(folder, name, GENERIC_READ | GENERIC_WRITE, share, disposition,
                      FILE_NON_DIRECTORY_FILE, &file);
}

// Whether File, opened as Name in the folder Folder, is that entry and not what a link leads
// to: a plain file that the system reached in that folder under that name. The folder's held
// name answers at any depth; the final path, which Wine does not give past 260 characters,
// answers for a name spelled otherwise on the disk.
bool IsEntryItself(HANDLE file, const std::wstring& name, const ListingFolder& folder) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file, &info)) return false;
  if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  return IsListedEntry(file, folder, name) || ReachedInFolder(file, folder.identity, name);
}

}  // namespace

FolderLock FolderLock::Take(const std::wstring& folder, const std::wstring& name, Kind kind) {
  std::wstring path = folder;
  if (!path.empty() && !pathtext::IsSeparator(path.back())) path += L'\\';
  path += name;
  const std::string shown = FromWide(path);
  // The folder as the system reaches it, as the archive engine writes into it: an install folder
  // may be the user's own link. Only the lock file's own name must not be one.
  FileHandle held(::CreateFileW(LongPathForm(folder).c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                                kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                nullptr));
  if (!held) {
    DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return FolderLock(State::NoFolder, {});
    }
    return FolderLock(State::Failed, CallFailed("CreateFileW", FromWide(folder), error));
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(held.get(), &info)) {
    return FolderLock(State::Failed,
                      CallFailed("GetFileInformationByHandle", FromWide(folder), ::GetLastError()));
  }
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return FolderLock(State::Failed, CallFailed("CreateFileW", FromWide(folder), ERROR_DIRECTORY));
  }
  const ListingFolder listing{{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow},
                              HeldName(held.get())};
  // A removal shares deletion, so that its own walk can take the file with the rest; an
  // installation does not, so that where the system keeps share modes (Windows, a server's
  // share) nothing deletes the file while it is held.
  const ULONG share = kind == Kind::Exclusive ? kShareAll : FILE_SHARE_READ | FILE_SHARE_WRITE;
  const DWORD flags =
      LOCKFILE_FAIL_IMMEDIATELY | (kind == Kind::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);

  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    FileHandle file;
    NTSTATUS status = OpenLockFile(held.get(), name, FILE_OPEN, share, file);
    // Wine answers "no such file" for a link that leads nowhere; making the file then finds the
    // name taken, and the lock is not had.
    if (status == kNameNotFound || status == kNoSuchFile) {
      status = OpenLockFile(held.get(), name, FILE_CREATE, share, file);
      if (status == kNameCollision) continue;
    }
    // Windows opens nothing of a file that a removal has marked for deletion.
    if (status == kDeletePending) return FolderLock(State::Busy, {});
    if (status == kIsAFolder) return FolderLock(State::Failed, shown + kNotItself);
    if (status < 0) {
      return FolderLock(State::Failed,
                        CallFailed("NtCreateFile", shown, DosErrorOf(status)));
    }
    if (!IsEntryItself(file.get(), name, listing)) {
      return FolderLock(State::Failed, shown + kNotItself);
    }
    OVERLAPPED at{};
    if (!::LockFileEx(file.get(), flags, 0, 1, 0, &at)) {
      DWORD error = ::GetLastError();
      if (error == ERROR_LOCK_VIOLATION) return FolderLock(State::Busy, {});
      return FolderLock(State::Failed, CallFailed("LockFileEx", shown, error));
    }
    // A removal may have deleted the file after it was opened here and then ended, letting go
    // of its lock: a lock on a file that the folder no longer lists is seen by no one, so the
    // file is made afresh.
    FILE_STANDARD_INFO standard{};
    if (!::GetFileInformationByHandleEx(file.get(), FileStandardInfo, &standard, sizeof standard)) {
      return FolderLock(State::Failed,
                        CallFailed("GetFileInformationByHandleEx", shown, ::GetLastError()));
    }
    if (standard.NumberOfLinks == 0 || standard.DeletePending) continue;
    FolderLock lock(State::Held, {});
    lock.file_ = std::move(file);
    return lock;
  }
  return FolderLock(State::Failed, shown + kNotItself);
}

}  // namespace winlib
