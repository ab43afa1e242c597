#include "winlib/Writing.h"

#include <ntsecapi.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "pathtext/PathText.h"
#include "winlib/EntryItself.h"
#include "winlib/Error.h"
#include "winlib/HandleDeletion.h"
#include "winlib/InFolder.h"
#include "winlib/Wide.h"

namespace winlib {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// DELETE lets the file be renamed (and deleted) through its own handle.
constexpr ACCESS_MASK kForWriting = GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

std::string Shown(const std::wstring& path) { return FromWide(path); }

[[noreturn]] void Fail(const char* call, const std::wstring& path, DWORD code) {
  throw Error(CallFailed(call, Shown(path), code));
}

// "~" and 16 hexadecimal digits of the system's generator (advapi32's RtlGenRandom), ".tmp":
// a name that no one can prepare a link under in advance.
std::wstring TemporaryName() {
  std::uint32_t bits[2] = {0, 0};
  if (!RtlGenRandom(bits, sizeof bits)) {
    throw Error(CallFailed("RtlGenRandom", "", ::GetLastError()));
  }
  const wchar_t* digits = L"0123456789abcdef";
  std::wstring name = L"~";
  for (std::uint32_t word : bits) {
    for (int shift = 28; shift >= 0; shift -= 4) name.push_back(digits[(word >> shift) & 15]);
  }
  return name + L".tmp";
}

// Path without its trailing separators; a drive's root keeps its "\".
std::wstring Trimmed(std::wstring path) {
  while (path.size() > 1 && pathtext::IsSeparator(path.back())) path.pop_back();
  if (path.size() == 2 && path[1] == L':') path += L'\\';
  return path;
}

// The folder that holds Path (as Trimmed gives it) and Path's name in it; nothing for the root
// of a drive or a share, which no folder lists.
std::optional<std::pair<std::wstring, std::wstring>> ParentAndName(const std::wstring& path) {
  std::size_t cut = path.size();
  while (cut > 0 && !pathtext::IsSeparator(path[cut - 1])) --cut;
  if (cut == 0 || cut == path.size()) return std::nullopt;
  std::wstring parent = path.substr(0, cut - 1);
  if (parent.empty()) return std::nullopt;
  if (pathtext::IsUncForm(parent)) {
    // "\\server" holds shares, not folders: "\\server\share" is a root.
    std::size_t separators = 0;
    for (std::size_t i = 2; i < parent.size(); ++i) separators += pathtext::IsSeparator(parent[i]);
    if (separators == 0) return std::nullopt;
  }
  if (parent.back() == L':') parent += L'\\';
  return std::make_pair(parent, path.substr(cut));
}

bool IsLink(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

WriteFolder::WriteFolder(const std::wstring& path) : path_(Trimmed(path)) {
  // Listing access makes the handle count in the folder's sharing (one with attribute access
  // alone does not), so a rename of the folder, which needs delete access, is refused while it
  // is open.
  handle_.reset(::CreateFileW(path_.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle_) Fail("CreateFileW", path_, ::GetLastError());
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle_.get(), &info)) {
    Fail("GetFileInformationByHandle", path_, ::GetLastError());
  }
  const std::string link = Shown(path_) + " is a link to another place, not a folder of its own";
  // Windows shows a link opened as itself on the handle. Wine opens what a Unix symbolic link
  // leads to, shows the link by its path (for a link to a folder), and names the target as the
  // handle's final path: so the path is asked too, and the folder must be reached as the entry
  // of its parent under its own name.
  if (IsLink(info.dwFileAttributes) || IsLink(::GetFileAttributesW(path_.c_str()))) {
    throw Error(link);
  }
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    throw Error(Shown(path_) + " is not a folder");
  }
  identity_ = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  if (std::optional<std::pair<std::wstring, std::wstring>> placed = ParentAndName(path_)) {
    std::optional<FileIdentity> parent = IdentityOf(placed->first, true);
    if (!parent) Fail("CreateFileW", placed->first, ::GetLastError());
    // The name as the parent's listing spells it: the folder may have been typed in another
    // letter case, and the handle must have reached exactly that entry.
    WIN32_FIND_DATAW listed;
    FindHandle find(::FindFirstFileW(path_.c_str(), &listed));
    if (!find) Fail("FindFirstFileW", path_, ::GetLastError());
    // A wildcard in the path would list another entry; a short (8.3) name lists the long one.
    if ((!SameEntryName(listed.cFileName, placed->second) &&
         !SameEntryName(listed.cAlternateFileName, placed->second)) ||
        !IsListedEntry(handle_.get(), {*parent, {}}, listed.cFileName)) {
      throw Error(link);
    }
  }
}

std::wstring WriteFolder::Below(const std::wstring& name) const {
  return pathtext::IsSeparator(path_.back()) ? path_ + name : path_ + L'\\' + name;
}

NewFile::NewFile(const WriteFolder& folder, const std::wstring& name)
    : folder_(folder), name_(name) {
  if (!pathtext::IsEntryName(name_)) {
    throw Error(Shown(folder_.Below(name_)) + " is not the name of a file in " +
                Shown(folder_.Path()));
  }
  // A new name each time, made with FILE_CREATE, so an entry already there (a link prepared
  // under a guessed name) is never opened; no sharing, so no one else opens it while it is
  // written.
  for (int attempt = 0;; ++attempt) {
    temporary_ = TemporaryName();
    NTSTATUS status = OpenInFolder(folder_.Handle(), temporary_, kForWriting, 0, FILE_CREATE,
                                   FILE_NON_DIRECTORY_FILE, &file_);
    if (status >= 0) return;
    if (status != kNameCollision || attempt == 15) {
      Fail("NtCreateFile", folder_.Below(name_), DosErrorOf(status));
    }
  }
}

NewFile::~NewFile() {
  if (!file_ && !temporary_.empty()) {
    // Lent and not reclaimed: a failure on the way. Only what checks out as the file made here
    // is deleted.
    try {
      Reclaim();
    } catch (...) {
      return;
    }
  }
  if (!file_) return;
  BY_HANDLE_FILE_INFORMATION info{};
  ::GetFileInformationByHandle(file_.get(), &info);
  // Through the handle, which holds the file that was made: by now its name could be another's.
  DeleteThroughHandle(file_.get(), info.dwFileAttributes);
}

void NewFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk = static_cast<DWORD>(bytes.size() < (1u << 30) ? bytes.size() : (1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file_.get(), bytes.data(), chunk, &written, nullptr)) {
      Fail("WriteFile", folder_.Below(name_), ::GetLastError());
    }
    bytes.remove_prefix(written);
  }
}

void NewFile::Stamp(const FILE_BASIC_INFO& basic) {
  FILE_BASIC_INFO stamp = basic;
  if (!::SetFileInformationByHandle(file_.get(), FileBasicInfo, &stamp, sizeof stamp)) {
    Fail("SetFileInformationByHandle", folder_.Below(name_), ::GetLastError());
  }
}

void NewFile::Commit() {
  const std::wstring shown = folder_.Below(name_);
  if (!::FlushFileBuffers(file_.get())) Fail("FlushFileBuffers", shown, ::GetLastError());
  // Windows' rename refuses to replace a folder or a read-only file, as CopyFile refuses to
  // copy over them; Wine's replaces a read-only file when run as root. So the entry is looked
  // at first (as itself, relative to the folder) and refused as Windows would refuse it.
  FileHandle existing;
  if (OpenInFolder(folder_.Handle(), name_, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0,
                   &existing) >= 0) {
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileInformationByHandle(existing.get(), &info) &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
      Fail("NtSetInformationFile", shown, ERROR_ACCESS_DENIED);
    }
  }
  existing.reset();

  // Relative to the folder's handle, the file lands in the folder that was checked whatever
  // has become of its path. Another program writing the same name into the folder (Setup on
  // another workstation copying setup.cfg) may hold it open for a moment: that is waited out.
  NTSTATUS status = ReplaceInFolder(file_.get(), folder_.Handle(), name_);
  if (status < 0) Fail("NtSetInformationFile", shown, DosErrorOf(status));
  // The file has its name now: nothing is left to delete, and a close that fails is still told.
  temporary_.clear();
  if (!::CloseHandle(file_.release())) Fail("CloseHandle", shown, ::GetLastError());
}

std::wstring NewFile::Lend() {
  file_.reset();
  return folder_.Below(temporary_);
}

void NewFile::Reclaim() {
  const std::wstring shown = folder_.Below(temporary_);
  FileHandle file;
  NTSTATUS status = OpenInFolder(folder_.Handle(), temporary_, kForWriting, 0, FILE_OPEN,
                                 FILE_NON_DIRECTORY_FILE, &file);
  if (status < 0) {
    temporary_.clear();
    Fail("NtCreateFile", shown, DosErrorOf(status));
  }
  // The plain file of that name in this folder, with no other name: not a link put in its place
  // (Windows shows one on the handle; Wine reaches what it leads to, elsewhere), nor a hard link
  // to a file elsewhere.
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file.get(), &info) || IsLink(info.dwFileAttributes) ||
      info.nNumberOfLinks != 1 || !IsListedEntry(file.get(), {folder_.Identity(), {}}, temporary_)) {
    temporary_.clear();
    throw Error(Shown(shown) + " was replaced while it was written");
  }
  file_ = std::move(file);
}

void WriteWholeFile(const WriteFolder& folder, const std::wstring& name, std::string_view bytes) {
  NewFile file(folder, name);
  file.Write(bytes);
  file.Commit();
}

namespace {

FileHandle OpenToRead(const std::wstring& path) {
  FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) Fail("CreateFileW", path, ::GetLastError());
  return file;
}

// Calls Take with each piece of the file open as File, in order.
template <typename Take>
void ReadPieces(HANDLE file, const std::wstring& path, Take take) {
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      Fail("ReadFile", path, ::GetLastError());
    }
    if (got == 0) return;
    take(std::string_view(buffer.data(), got));
  }
}

}  // namespace

void CopyIntoFolder(const std::wstring& source, const WriteFolder& folder, const std::wstring& name) {
  FileHandle from = OpenToRead(source);
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(from.get(), &info)) {
    Fail("GetFileInformationByHandle", source, ::GetLastError());
  }
  NewFile file(folder, name);
  ReadPieces(from.get(), source, [&](std::string_view piece) { file.Write(piece); });
  FILE_BASIC_INFO basic{};
  basic.LastWriteTime.LowPart = info.ftLastWriteTime.dwLowDateTime;
  basic.LastWriteTime.HighPart = static_cast<LONG>(info.ftLastWriteTime.dwHighDateTime);
  constexpr DWORD kCopied =
      FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
  basic.FileAttributes = info.dwFileAttributes & kCopied;
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  file.Stamp(basic);
  file.Commit();
}

void CopyIntoFolder(const std::wstring& source, const std::wstring& folder, const std::wstring& name) {
  CopyIntoFolder(source, WriteFolder(folder), name);
}

std::string ReadWholeFile(const std::wstring& path) {
  FileHandle file = OpenToRead(path);
  std::string bytes;
  ReadPieces(file.get(), path, [&](std::string_view piece) { bytes.append(piece); });
  return bytes;
}

}  // namespace winlib
