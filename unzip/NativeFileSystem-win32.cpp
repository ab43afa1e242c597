#include "unzip/NativeFileSystem.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "pathtext/PathText.h"
#include "unzip/Win32Folder.h"
#include "winlib/EntryItself.h"
#include "winlib/Error.h"
#include "winlib/FileIdentity.h"
#include "winlib/HandleDeletion.h"
#include "winlib/InFolder.h"
#include "winlib/NtdllCall.h"
#include "winlib/Owner.h"
#include "winlib/Wide.h"

namespace unzip {
namespace {

using win32::Below;
using win32::HeldFolder;
using win32::IdentityOf;
using win32::IdOf;
using win32::kShareAllButDelete;
using win32::SweepLeftovers;
using win32::Win32Folder;

std::wstring Wide(const std::string& utf8) { return winlib::ToWide(utf8, CP_UTF8); }

// "CreateFileW(C:\x): Access is denied." with the system's text in the engine's UTF-8; read
// GetLastError first.
std::string CallFailed(const char* call, const std::string& arg, DWORD code) {
  return winlib::CallFailed(call, arg, code, CP_UTF8);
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

// The native calls that read an open file and its information through its handle alone (those
// relative to a folder's handle, and the status's Win32 code, are winlib's: InFolder.h), looked
// up in ntdll (NtdllCall.h).
struct Native {
  using Read = NTSTATUS(NTAPI*)(HANDLE, HANDLE, PIO_APC_ROUTINE, PVOID, PIO_STATUS_BLOCK, PVOID,
                                ULONG, PLARGE_INTEGER, PULONG);
  using Information = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG,
                                       FILE_INFORMATION_CLASS);
  Read readFile = nullptr;
  Information queryInformationFile = nullptr;
};
const Native& NativeCalls() {
  static const Native native = [] {
    Native n;
    n.readFile = winlib::NtdllCall<Native::Read>("NtReadFile");
    n.queryInformationFile = winlib::NtdllCall<Native::Information>("NtQueryInformationFile");
    return n;
  }();
  return native;
}

constexpr NTSTATUS kEndOfFile = static_cast<NTSTATUS>(0xC0000011);  // END_OF_FILE

// A native call's failure as CallFailed words it.
std::string NativeFailed(const char* call, const std::string& arg, NTSTATUS status) {
  return CallFailed(call, arg, winlib::DosErrorOf(status));
}

class Win32ArchiveFile : public ArchiveFile {
 public:
  Win32ArchiveFile(winlib::FileHandle file, uint64_t size) : file_(std::move(file)), size_(size) {}
  uint64_t Size() const override { return size_; }
  std::optional<size_t> ReadAt(uint64_t offset, void* buffer, size_t size,
                               std::string* error) override {
    // Read at an offset by the native call, which ReadFile with an OVERLAPPED is around: given
    // the OVERLAPPED, ReadFile also names it as the completion's context, and Wine then tells
    // wineserver of each read done, one round trip per entry read for nothing, as the handle
    // has no completion port.
    size_t done = 0;
    while (done < size) {
      LARGE_INTEGER at{};
      at.QuadPart = static_cast<LONGLONG>(offset + done);
      ULONG want = static_cast<ULONG>(std::min<size_t>(size - done, 1u << 30));
      IO_STATUS_BLOCK io{};
      NTSTATUS status =
          NativeCalls().readFile(file_.get(), nullptr, nullptr, nullptr, &io,
                                 static_cast<char*>(buffer) + done, want, &at, nullptr);
      if (status == kEndOfFile) break;
      if (status < 0) {
        *error = NativeFailed("NtReadFile", "archive", status);
        return std::nullopt;
      }
      if (io.Information == 0) break;
      done += io.Information;
    }
    return done;
  }
  // A handle opened for synchronous reading queues every read on it behind the one before,
  // whatever offset each names: a thread of its own gets a handle of its own on the same file.
  std::unique_ptr<ArchiveFile> Reopen() override {
    winlib::FileHandle file(
        ::ReOpenFile(file_.get(), GENERIC_READ, FILE_SHARE_READ, FILE_FLAG_SEQUENTIAL_SCAN));
    if (!file) return nullptr;
    return std::make_unique<Win32ArchiveFile>(std::move(file), size_);
  }

 private:
  winlib::FileHandle file_;
  uint64_t size_;
};

const std::wstring& WideOf(Folder& folder) { return static_cast<Win32Folder&>(folder).wide(); }
HANDLE HandleOf(Folder& folder) { return static_cast<Win32Folder&>(folder).handle(); }

using winlib::kNameCollision;
constexpr NTSTATUS kNotAFolder = static_cast<NTSTATUS>(0xC0000103);  // NOT_A_DIRECTORY

constexpr DWORD kShareAll = kShareAllButDelete | FILE_SHARE_DELETE;

bool IsLinkAttribute(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// What `name` in the open folder `folder` (with identity `id`) is, opened itself and not what a
// link of that name leads to. Windows opens a reparse point itself with FILE_OPEN_REPARSE_POINT
// and shows its attribute on the handle. Wine opens what a Unix symbolic link leads to, shows
// nothing of the link on the handle and does not take a name relative to a folder when only
// attributes are asked (NtQueryAttributesFile), so there a folder is the entry itself only when
// the system reached it in this folder under this name (which costs a few calls, once per
// folder). A link to a file Wine shows as that file, as it did by name: nothing goes through
// it, since a file is put in place by a rename that replaces the name itself. `share` decides
// whether others may rename or delete it meanwhile.
struct Opened {
  winlib::FileHandle handle;
  FILE_BASIC_INFORMATION basic{};
  uint64_t index = 0;  // the file index, on the folder's volume
  bool isLink = false;
  NTSTATUS status = 0;
};
Opened OpenIn(HANDLE folder, const FileIdentity& id, const std::wstring& name, ACCESS_MASK access,
              ULONG share, ULONG disposition, ULONG options) {
  Opened opened;
  opened.status = winlib::OpenInFolder(folder, name, access | FILE_READ_ATTRIBUTES, share, disposition,
                           options | FILE_OPEN_REPARSE_POINT, &opened.handle);
  if (opened.status < 0) return opened;
  IO_STATUS_BLOCK io{};
  LARGE_INTEGER index{};
  NTSTATUS status = NativeCalls().queryInformationFile(opened.handle.get(), &io, &opened.basic,
                                                       sizeof opened.basic, FileBasicInformation);
  if (status >= 0) {
    status = NativeCalls().queryInformationFile(opened.handle.get(), &io, &index, sizeof index,
                                                FileInternalInformation);
  }
  if (status < 0) {
    opened.status = status;
    opened.handle.reset();
    return opened;
  }
  opened.index = static_cast<uint64_t>(index.QuadPart);
  opened.isLink = IsLinkAttribute(opened.basic.FileAttributes) ||
                  ((opened.basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                   !winlib::ReachedInFolder(opened.handle.get(), IdentityOf(id), name));
  return opened;
}

std::wstring Below(Folder& folder, const std::string& name) {
  return Below(WideOf(folder), Wide(name));
}

std::string Shown(const Folder& folder, const std::string& name) {
  std::string path = folder.path();
  if (!path.empty() && !pathtext::IsSeparator(path.back())) path += '\\';
  return path + name;
}

// Under Wine each call that reaches wineserver costs about as much as writing a small file, so
// the commit works through the handle it holds: the time is set and the file's index read on it
// without a round trip, and it is renamed through it (one round trip) instead of being reopened
// by path as MoveFileExW does. The rename names the final file relative to the held folder, so
// the file lands in the folder that was checked, whatever has become of its path.
class Win32OutputFile : public OutputFile {
 public:
  Win32OutputFile(winlib::FileHandle file, HANDLE folder, FileIdentity folderId,
                  std::wstring finalName, std::string name)
      : file_(std::move(file)),
        folder_(folder),
        folderId_(folderId),
        finalName_(std::move(finalName)),
        name_(std::move(name)) {}
  ~Win32OutputFile() override {
    // Through the handle, which holds the file that was made: by the time a deletion by name
    // came, the name could be another's.
    if (!committed_ && file_) winlib::DeleteThroughHandle(file_.get(), FILE_ATTRIBUTE_NORMAL);
  }
  bool Write(const void* data, size_t size, std::string* error) override {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 30)), written = 0;
      if (!::WriteFile(file_.get(), p, chunk, &written, nullptr)) {
        *error = CallFailed("WriteFile", name_, ::GetLastError());
        return false;
      }
      p += written;
      size -= written;
    }
    return true;
  }
  CommitStatus Commit(Ticks modified, Committed* done, std::string* error) override {
    if (modified != kKeepTime) {
      FILETIME time = ToFileTime(modified);
      if (!::SetFileTime(file_.get(), nullptr, nullptr, &time)) {
        *error = CallFailed("SetFileTime", name_, ::GetLastError());
        return CommitStatus::Failed;
      }
    }
    // The file index that GetFileInformationByHandle gives, on the volume of the folder that
    // holds the name (a file lies on its folder's volume). GetFileInformationByHandle would ask
    // for the volume and the name as well, which Wine fetches through wineserver every time.
    IO_STATUS_BLOCK io{};
    LARGE_INTEGER index{};
    NTSTATUS status = NativeCalls().queryInformationFile(file_.get(), &io, &index, sizeof index,
                                                         FileInternalInformation);
    if (status < 0) {
      *error = NativeFailed("NtQueryInformationFile", name_, status);
      return CommitStatus::Failed;
    }
    *done = Committed{FileIdentity{folderId_.volume, static_cast<uint64_t>(index.QuadPart)},
                      std::nullopt};
    // A free name takes the file in one rename; a taken one is looked at first.
    status = Rename(false);
    if (status == kNameCollision) {
      Opened existing = OpenIn(folder_, folderId_, finalName_, 0, kShareAll, FILE_OPEN, 0);
      existing.handle.reset();
      // Replacing a link would replace the link itself, but a link where an archived file goes
      // is refused all the same, like a link on the way to it.
      if (existing.isLink) return CommitStatus::FinalNameIsLink;
      if (existing.status >= 0) done->replaced = FileIdentity{folderId_.volume, existing.index};
      // A read-only file or a folder refuses for good; a plain file may only be busy.
      bool mayBeBusy = existing.status < 0 ||
                       (existing.basic.FileAttributes &
                        (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
      status = Replace(mayBeBusy);
    }
    if (status < 0) {
      *error = NativeFailed("NtSetInformationFile", name_, status);
      return CommitStatus::Failed;
    }
    committed_ = true;
    // The file has its name by now; a close that fails is still told.
    if (!::CloseHandle(file_.release())) {
      *error = CallFailed("CloseHandle", name_, ::GetLastError());
      return CommitStatus::Failed;
    }
    return CommitStatus::Done;
  }

 private:
  NTSTATUS Replace(bool mayBeBusy) {
    return mayBeBusy ? winlib::ReplaceInFolder(file_.get(), folder_, finalName_) : Rename(true);
  }

  NTSTATUS Rename(bool replace) {
    return winlib::RenameInFolder(file_.get(), folder_, finalName_, replace);
  }

  winlib::FileHandle file_;
  HANDLE folder_;
  FileIdentity folderId_;
  std::wstring finalName_;
  std::string name_;
  bool committed_ = false;
};

}  // namespace

char NativeFileSystem::Separator() const { return '\\'; }

std::unique_ptr<ArchiveFile> NativeFileSystem::OpenArchive(const std::string& path,
                                                           std::string* error) {
  winlib::FileHandle file(::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) {
    *error = CallFailed("CreateFileW", path, ::GetLastError());
    return nullptr;
  }
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) {
    *error = CallFailed("GetFileSizeEx", path, ::GetLastError());
    return nullptr;
  }
  return std::make_unique<Win32ArchiveFile>(std::move(file), static_cast<uint64_t>(size.QuadPart));
}

bool NativeFileSystem::MakeDirectory(const std::string& path, std::string* error) {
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

std::unique_ptr<Folder> NativeFileSystem::OpenTarget(const std::string& path, std::string* error) {
  // The user's own target may be a link: what it leads to is held.
  std::wstring wide = Wide(path);
  winlib::FileHandle handle(::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY,
                                          kShareAllButDelete, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) {
    *error = CallFailed("CreateFileW", path, ::GetLastError());
    return nullptr;
  }
  return HeldFolder(std::move(handle), wide, path, directFiles_, error);
}

std::unique_ptr<Folder> NativeFileSystem::OpenFolder(Folder& parent, const std::string& name,
                                                     bool* isLink, std::string* error) {
  *isLink = false;
  std::wstring wide = Wide(name);
  std::string shown = Shown(parent, name);
  // Made when missing, opened when there: a file of that name fails as no folder, a link is
  // opened itself where the system can (Windows) and told below.
  Opened opened = OpenIn(HandleOf(parent), parent.id(), wide, FILE_LIST_DIRECTORY | FILE_TRAVERSE,
                         kShareAllButDelete, FILE_OPEN_IF, FILE_DIRECTORY_FILE);
  if (opened.isLink) {
    *isLink = true;
    return nullptr;
  }
  if (opened.status == kNotAFolder) {
    *error = shown + ": not a folder";
    return nullptr;
  }
  if (opened.status < 0) {
    *error = NativeFailed("NtCreateFile", shown, opened.status);
    return nullptr;
  }
  return HeldFolder(std::move(opened.handle), Below(parent, name), shown, directFiles_, error);
}

FileInfo NativeFileSystem::Stat(Folder& folder, const std::string& name) {
  Opened opened = OpenIn(HandleOf(folder), folder.id(), Wide(name), 0, kShareAll, FILE_OPEN, 0);
  if (opened.status < 0) return {};
  return {true, (opened.basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, opened.isLink,
          opened.basic.LastWriteTime.QuadPart};
}

void NativeFileSystem::TemporaryFileMade(Folder&, const std::string&) {}

std::unique_ptr<OutputFile> NativeFileSystem::CreateOutput(Folder& folder, const std::string& name,
                                                           std::string* error) {
  auto& into = static_cast<Win32Folder&>(folder);
  std::string shown = Shown(folder, name);
  for (int attempt = 0; attempt < 100; ++attempt) {
    Win32Folder& madeIn = into.MadeIn();
    std::string temp = win32::NextTemporaryName();
    // DELETE access lets Commit rename the file through this handle. No sharing: while this
    // handle is open, no one else can open the file, which is how a sweep of leftovers (here
    // or on another machine sharing the folder) tells it is in use. FILE_CREATE makes a new
    // file or fails, whatever holds the name (a link too).
    winlib::FileHandle file;
    NTSTATUS status =
        winlib::OpenInFolder(madeIn.handle(), Wide(temp), GENERIC_WRITE | DELETE, 0, FILE_CREATE,
                             FILE_NON_DIRECTORY_FILE | FILE_SEQUENTIAL_ONLY, &file);
    if (status == kNameCollision) continue;
    if (status < 0 && &madeIn != &into) {
      into.GiveUpStaging();
      continue;
    }
    if (status < 0) {
      *error = NativeFailed("NtCreateFile", shown, status);
      return nullptr;
    }
    TemporaryFileMade(madeIn, temp);
    // Wine keeps share modes within one prefix's wineserver, so another prefix sharing the
    // folder can still open the file; a byte-range lock it does see, as Wine takes it as a
    // POSIX lock on the file. Such a sweep may come between the creation and the lock: when it
    // holds the lock, it takes the file for a leftover and removes it; when it has been, the
    // file has no name any more (no links). Either way the file is given up and another made.
    if (!::LockFile(file.get(), 0, 0, 1, 0)) {
      winlib::DeleteThroughHandle(file.get(), FILE_ATTRIBUTE_NORMAL);
      continue;
    }
    IO_STATUS_BLOCK io{};
    FILE_STANDARD_INFORMATION standard{};
    if (NativeCalls().queryInformationFile(file.get(), &io, &standard, sizeof standard,
                                           FileStandardInformation) >= 0 &&
        standard.NumberOfLinks == 0) {
      continue;
    }
    return std::make_unique<Win32OutputFile>(std::move(file), into.handle(), folder.id(),
                                             Wide(name), shown);
  }
  *error = "no free temporary name in " + folder.path();
  return nullptr;
}

void NativeFileSystem::RemoveLeftovers(Folder& folder) {
  SweepLeftovers(HandleOf(folder), folder.id(), 0);
}

std::optional<Ticks> NativeFileSystem::LocalToUtc(const CivilTime& local) {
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
