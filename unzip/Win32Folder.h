#pragma once
// The Win32 seam's open folders (NativeFileSystem-win32.cpp): a folder held by its handle, the
// staging folder in which a large folder's temporary files are made, and the sweep that
// removes what a killed extraction left in a folder.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "unzip/FileSystem.h"
#include "winlib/FileIdentity.h"
#include "winlib/Owner.h"

namespace unzip::win32 {

// The lead of the Win32 seam's temporary names, files and staging folders alike.
inline constexpr const char* kTemporaryLead = "~unz";
inline constexpr DWORD kShareAllButDelete = FILE_SHARE_READ | FILE_SHARE_WRITE;
// A temporary name of this process not given out before, for a file or a staging folder.
std::string NextTemporaryName();

FileIdentity IdOf(const BY_HANDLE_FILE_INFORMATION& info);
// The engine's identity of a file as winlib's, which winlib's checks of an entry take.
winlib::FileIdentity IdentityOf(const FileIdentity& id);
// Folder, "\" and Name.
std::wstring Below(const std::wstring& folder, const std::wstring& name);

// An open folder. Everything below it is made, opened and looked at relative to its handle
// (the native calls take a name relative to a folder handle), never by its path again: a
// folder of the tree renamed away and a link put in its place meanwhile leads the path
// elsewhere, but not the handle. The handle, which does not share deletion, also keeps Windows
// from renaming the checked folder away (Wine does not enforce that for folders).
//
// The temporary files for a folder are made in a staging folder inside it, of the extraction's
// own, made when it is first needed and named as a temporary file is, and each is renamed from there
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

// A folder that was opened as a Folder, with its identity; nullptr with *error when it is not
// a folder. DirectFiles as Win32Folder takes it.
std::unique_ptr<Win32Folder> HeldFolder(winlib::FileHandle handle, const std::wstring& wide,
                                        const std::string& shown,
                                        std::optional<uint32_t> directFiles, std::string* error);

// Removes Folder's leftover temporary files, and at Depth 0 the staging folders that a killed
// extraction left, with the leftovers in them; a folder that is still in use, or that holds
// anything else, stays.
void SweepLeftovers(HANDLE folder, const FileIdentity& id, int depth);

}  // namespace unzip::win32
