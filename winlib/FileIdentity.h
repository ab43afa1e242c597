#pragma once
// What a file or folder is on disk, whatever path reaches it: the volume and the file index.
// Two spellings of one folder (8.3 names, "/" for "\", a link, a drive letter made with subst)
// have one identity, so folders are compared by this and never by their text. The archive
// engine, which is portable, holds the same as unzip::FileIdentity (unzip/FileSystem.h).

#include <windows.h>

#include <optional>
#include <string>

namespace winlib {

struct FileIdentity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file or folder Path names (opened with FILE_FLAG_BACKUP_SEMANTICS, and
// FILE_FLAG_OPEN_REPARSE_POINT unless FollowLink), or nothing when it cannot be opened.
std::optional<FileIdentity> IdentityOf(const std::wstring& path, bool followLink);

// The identity of what Handle is open on, or nothing when the system cannot tell.
std::optional<FileIdentity> IdentityOf(HANDLE handle);

// The path the system reached through Handle, every link on the way resolved
// (GetFinalPathNameByHandleW, "\\?\" form); empty when it cannot tell.
std::wstring FinalPath(HANDLE handle);

// The identity of the folder that holds what Handle is open on, as the system reached it (the
// folder part of FinalPath), and the name it has there; nothing when the system cannot tell.
// Under Wine a handle opened through a Unix symbolic link reaches what the link leads to, so
// this is how an entry opened by its name is known for itself and not for a link's target.
struct ReachedEntry {
  FileIdentity folder;
  std::wstring name;
};
std::optional<ReachedEntry> Reached(HANDLE handle);

// Whether A and B name the same entry of a folder as the file system looks names up: ordinal,
// letter case aside over all of Unicode (not only A-Z, as the kit's names are compared). For
// finding an entry by a configured name only: under Wine two entries may differ in case alone,
// so whether a handle reached an entry itself is told exactly (EntryItself.h).
bool SameEntryName(const std::wstring& a, const std::wstring& b);

}  // namespace winlib
