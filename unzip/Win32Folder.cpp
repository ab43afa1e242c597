#include "unzip/Win32Folder.h"

#include <vector>

#include "pathtext/PathText.h"
#include "winlib/EntryItself.h"
#include "winlib/Error.h"
#include "winlib/HandleDeletion.h"
#include "winlib/InFolder.h"
#include "winlib/Wide.h"

namespace unzip::win32 {

std::string NextTemporaryName() {
  static std::atomic<uint32_t> counter{0};
  return TemporaryFileName(kTemporaryLead, ::GetCurrentProcessId(), counter.fetch_add(1));
}

FileIdentity IdOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

winlib::FileIdentity IdentityOf(const FileIdentity& id) {
  return {static_cast<DWORD>(id.volume), static_cast<DWORD>(id.file >> 32),
          static_cast<DWORD>(id.file)};
}

std::wstring Below(const std::wstring& folder, const std::wstring& name) {
  std::wstring path = folder;
  if (!path.empty() && !pathtext::IsSeparator(path.back())) path += L'\\';
  return path + name;
}

std::unique_ptr<Win32Folder> HeldFolder(winlib::FileHandle handle, const std::wstring& wide,
                                        const std::string& shown,
                                        std::optional<uint32_t> directFiles, std::string* error) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle.get(), &info)) {
    *error = winlib::CallFailed("GetFileInformationByHandle", shown, ::GetLastError(), CP_UTF8);
    return nullptr;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    *error = shown + ": not a folder";
    return nullptr;
  }
  return std::make_unique<Win32Folder>(std::move(handle), shown, wide, IdOf(info), directFiles);
}

void SweepLeftovers(HANDLE folder, const FileIdentity& id, int depth) {
  // The listing only proposes names: each is opened in the held folder and judged there.
  std::vector<winlib::ListedEntry> entries;
  winlib::ListFolder(folder, &entries);
  for (const auto& [listed, attributes] : entries) {
    bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || (isFolder && depth > 0)) continue;
    if (!IsTemporaryFileName(kTemporaryLead, winlib::FromWide(listed, CP_UTF8))) continue;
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
      continue;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(entry.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != isFolder ||
        (!isFolder && !::LockFile(entry.get(), 0, 0, 1, 0))) {
      continue;
    }
    // Wine opens what a Unix symbolic link leads to and lists a link to a file as a plain file:
    // only an entry that the system reached in this folder under this name is the entry itself.
    if (!winlib::IsListedEntry(entry.get(), {IdentityOf(id), {}}, listed)) continue;
    // A leftover staging folder goes once its own leftovers have; the system refuses to delete
    // one that holds anything else.
    if (isFolder) SweepLeftovers(entry.get(), IdOf(info), depth + 1);
    winlib::DeleteThroughHandle(entry.get(), info.dwFileAttributes);
  }
}

Win32Folder& Win32Folder::MadeIn() {
  if (!directFiles_ || givenUp_.load() || made_.fetch_add(1) < *directFiles_) return *this;
  std::call_once(tried_, [this] {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::wstring name = winlib::ToWide(NextTemporaryName(), CP_UTF8);
      winlib::FileHandle handle;
      NTSTATUS status = winlib::OpenInFolder(
          handle_.get(), name, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | DELETE,
          kShareAllButDelete, FILE_CREATE, FILE_DIRECTORY_FILE, &handle);
      if (status == winlib::kNameCollision) continue;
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

}  // namespace unzip::win32
