#include "unzip/NativeFileSystem.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "pathtext/PathText.h"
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

constexpr const char* kTemporaryLead = "~unz";

FileIdentity IdOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// An open folder. Everything below it is made, opened and looked at relative to its handle
// (the native calls take a name relative to a folder handle), never by its path again: a
// folder of the tree renamed away and a link put in its place meanwhile leads the path
// elsewhere, but not the handle. The handle, which does not share deletion, also keeps Windows
// from renaming the checked folder away (Wine does not enforce that for folders).
//
// The temporary files for a folder are made in a staging folder inside it, of the extraction's
// own, made at the first file and named as a temporary file is, and each is renamed from there
// into the folder. Under Wine 8 every name looked up relative to a folder's handle is looked up
// under one lock for the whole process, and a name that is not there yet is looked for by
// reading the whole folder: a temporary name made beside the folder's 500 files kept every
// other thread waiting while the folder was read, and the rename read it again. In a folder
// that holds only the files being written at that moment, the first look is short. Being
// inside the file's own folder, the staging folder hands the file what that folder's
// permissions give the files made in it, as making the file there would. It is held without
// sharing deletion, so no one else's sweep removes it while it is used (a sweep from another
// Wine prefix, which does not see that, can remove it when it is empty: the files are then made
// in the folder itself, as they are when the staging folder cannot be made). When the folder
// closes, its staging folder goes if it is empty; one that a killed extraction left is a
// leftover for the next sweep. A folder that receives only a few files has no need of one,
// and making and removing it would cost more than it saves: the first DirectFiles are made
// in the folder itself.
class Win32Folder : public Folder {
 public:
  // DirectFiles: how many files are made in the folder itself before a staging folder is
  // made; nullopt for a staging folder itself.
  Win32Folder(winlib::FileHandle handle, std::string path, std::wstring wide, FileIdentity id,
              std::optional<uint32_t> directFiles)
      : Folder(std::move(path), id),
        handle_(std::move(handle)),
        wide_(std::move(wide)),
        directFiles_(directFiles) {}
  ~Win32Folder() override;
  const std::wstring& wide() const { return wide_; }
  HANDLE handle() const { return handle_.get(); }
  // Where a temporary file for this folder is made: its staging folder, or the folder itself.
  // Several threads may ask at once (the target is every thread's).
  Win32Folder& MadeIn();
  // A file could not be made in the staging folder: the rest are made in the folder itself.
  void GiveUpStaging() { givenUp_.store(true); }

 private:
  winlib::FileHandle handle_;
  std::wstring wide_;
  std::optional<uint32_t> directFiles_;
  std::atomic<uint32_t> made_{0};
  std::once_flag tried_;
  std::wstring stagingName_;
  std::unique_ptr<Win32Folder> staging_;
  std::atomic<bool> givenUp_{false};
};

const std::wstring& WideOf(Folder& folder) { return static_cast<Win32Folder&>(folder).wide(); }
HANDLE HandleOf(Folder& folder) { return static_cast<Win32Folder&>(folder).handle(); }

using winlib::kNameCollision;
constexpr NTSTATUS kNotAFolder = static_cast<NTSTATUS>(0xC0000103);  // NOT_A_DIRECTORY

// The engine's identity of a file as winlib's, which winlib's checks of an entry take.
winlib::FileIdentity IdentityOf(const FileIdentity& id) {
  return {static_cast<DWORD>(id.volume), static_cast<DWORD>(id.file >> 32),
          static_cast<DWORD>(id.file)};
}

constexpr DWORD kShareAllButDelete = FILE_SHARE_READ | FILE_SHARE_WRITE;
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
  std::wstring path = WideOf(folder);
  if (!path.empty() && !pathtext::IsSeparator(path.back())) path += L'\\';
  return path + Wide(name);
}

std::string Shown(const Folder& folder, const std::string& name) {
  std::string path = folder.path();
  if (!path.empty() && !pathtext::IsSeparator(path.back())) path += '\\';
  return path + name;
}

// A folder that was opened as a Folder, with its identity; nullptr with *error when it is not
// a folder. DirectFiles as Win32Folder takes it.
std::unique_ptr<Win32Folder> HeldFolder(winlib::FileHandle handle, const std::wstring& wide,
                                        const std::string& shown,
                                        std::optional<uint32_t> directFiles, std::string* error) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle.get(), &info)) {
    *error = CallFailed("GetFileInformationByHandle", shown, ::GetLastError());
    return nullptr;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    *error = shown + ": not a folder";
    return nullptr;
  }
  return std::make_unique<Win32Folder>(std::move(handle), shown, wide, IdOf(info), directFiles);
}

// Removes Folder's leftover temporary files, and at Depth 0 the staging folders that a killed
// extraction left, with the leftovers in them; a folder that is still in use, or that holds
// anything else, stays.
void SweepLeftovers(HANDLE folder, const FileIdentity& id, int depth);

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

std::wstring Below(const std::wstring& folder, const std::wstring& name) {
  std::wstring path = folder;
  if (!path.empty() && !pathtext::IsSeparator(path.back())) path += L'\\';
  return path + name;
}

// Calls Visit with the name and attributes of each entry of the open folder Folder, as the
// system lists it through the handle (FILE_LIST_DIRECTORY access), until Visit returns false.
void ForEachListed(HANDLE folder, const std::function<void(const std::wstring&, DWORD)>& visit) {
  // A buffer of each call's own: Visit may list another folder meanwhile.
  std::vector<uint64_t> buffer(8 * 1024);
  const DWORD size = static_cast<DWORD>(buffer.size() * sizeof buffer[0]);
  for (auto kind = FileFullDirectoryRestartInfo;
       ::GetFileInformationByHandleEx(folder, kind, buffer.data(), size);
       kind = FileFullDirectoryInfo) {
    for (const BYTE* at = reinterpret_cast<const BYTE*>(buffer.data());;) {
      const auto* item = reinterpret_cast<const FILE_FULL_DIR_INFO*>(at);
      visit(std::wstring(item->FileName, item->FileNameLength / sizeof(WCHAR)),
            item->FileAttributes);
      if (item->NextEntryOffset == 0) break;
      at += item->NextEntryOffset;
    }
  }
}

void SweepLeftovers(HANDLE folder, const FileIdentity& id, int depth) {
  // The listing only proposes names: each is opened in the held folder and judged there.
  ForEachListed(folder, [&](const std::wstring& listed, DWORD attributes) {
    bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || (isFolder && depth > 0)) return;
    if (!IsTemporaryFileName(kTemporaryLead, winlib::FromWide(listed, CP_UTF8))) return;
    // Only a file that no one has open can be opened without sharing: a live extraction's
    // fails here, whoever's it is. Under Wine only its lock tells another prefix's (see
    // CreateOutput). A staging folder in use is held with DELETE access and without sharing
    // deletion, which this open for deletion meets.
    // Opened relative to the held folder, whatever its path leads to by now, with read access,
    // without which Windows refuses the lock below.
    winlib::FileHandle entry;
    ACCESS_MASK access = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES |
                         (isFolder ? FILE_LIST_DIRECTORY | FILE_TRAVERSE : FILE_READ_DATA);
    if (winlib::OpenInFolder(folder, listed, access, isFolder ? kShareAllButDelete : 0, FILE_OPEN,
                             isFolder ? FILE_DIRECTORY_FILE : FILE_NON_DIRECTORY_FILE,
                             &entry) < 0) {
      return;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(entry.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != isFolder ||
        (!isFolder && !::LockFile(entry.get(), 0, 0, 1, 0))) {
      return;
    }
    // Wine opens what a Unix symbolic link leads to and lists a link to a file as a plain file:
    // only an entry that the system reached in this folder under this name is the entry itself.
    if (!winlib::IsListedEntry(entry.get(), {IdentityOf(id), {}}, listed)) return;
    // A leftover staging folder goes once its own leftovers have; the system refuses to delete
    // one that holds anything else.
    if (isFolder) SweepLeftovers(entry.get(), IdOf(info), depth + 1);
    winlib::DeleteThroughHandle(entry.get(), info.dwFileAttributes);
  });
}

Win32Folder& Win32Folder::MadeIn() {
  if (!directFiles_ || givenUp_.load() || made_.fetch_add(1) < *directFiles_) return *this;
  std::call_once(tried_, [this] {
    static std::atomic<uint32_t> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::wstring name =
          Wide(TemporaryFileName(kTemporaryLead, ::GetCurrentProcessId(), counter.fetch_add(1)));
      winlib::FileHandle handle;
      NTSTATUS status = winlib::OpenInFolder(
          handle_.get(), name, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | DELETE,
          kShareAllButDelete, FILE_CREATE, FILE_DIRECTORY_FILE, &handle);
      if (status == kNameCollision) continue;
      if (status < 0) return;
      std::wstring path = Below(wide_, name);
      std::string unused;
      staging_ = HeldFolder(std::move(handle), path, winlib::FromWide(path, CP_UTF8), std::nullopt,
                            &unused);
      stagingName_ = name;
      return;
    }
  });
  return staging_ && !givenUp_.load() ? *staging_ : *this;
}

Win32Folder::~Win32Folder() {
  // Only the folder that was made here, still in this folder under its name, and only when it
  // is empty: the system refuses to delete a folder that holds anything.
  if (staging_ && winlib::IsListedEntry(staging_->handle(), {IdentityOf(id()), {}}, stagingName_)) {
    winlib::DeleteThroughHandle(staging_->handle(), FILE_ATTRIBUTE_DIRECTORY);
  }
}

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
  static std::atomic<uint32_t> counter{0};
  auto& into = static_cast<Win32Folder&>(folder);
  std::string shown = Shown(folder, name);
  for (int attempt = 0; attempt < 100; ++attempt) {
    Win32Folder& madeIn = into.MadeIn();
    std::string temp =
        TemporaryFileName(kTemporaryLead, ::GetCurrentProcessId(), counter.fetch_add(1));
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
