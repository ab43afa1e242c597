#pragma once
// The native calls that act on an entry relative to its folder's handle, not by a path: opening
// or creating the entry Name of the folder that was opened and checked, and renaming an open
// file to Name there. Whatever has become of the folder's path meanwhile (renamed, a link put
// in its place), the entry is the one in the folder held. They come from ntdll, looked up there
// rather than imported, so that the programs go on importing only what the loader takes from
// the system folder.

#include <windows.h>
#include <winternl.h>

#include <functional>
#include <string>

#include "winlib/Owner.h"

namespace winlib {

inline constexpr NTSTATUS kNameCollision = static_cast<NTSTATUS>(0xC0000035);  // OBJECT_NAME_COLLISION

// NtCreateFile of Name relative to Folder with Access (SYNCHRONIZE added), Share, Disposition
// (FILE_OPEN, FILE_CREATE, ...) and Options, to which FILE_OPEN_REPARSE_POINT (Windows opens a
// link itself; Wine opens what a Unix symbolic link leads to) and synchronous I/O are added.
// The system's status; *Opened holds the handle when it succeeds.
NTSTATUS OpenInFolder(HANDLE folder, const std::wstring& name, ACCESS_MASK access, DWORD share,
                      ULONG disposition, ULONG options, FileHandle* opened);

// Renames the file open as File (with DELETE access) to Name in Folder, replacing the entry of
// that name itself when Replace: a link there is replaced, not what it leads to. The status.
NTSTATUS RenameInFolder(HANDLE file, HANDLE folder, const std::wstring& name, bool replace);

// RenameInFolder with Replace, waiting out a file that is only busy. Windows refuses to rename
// over a file while any handle is open on it (ACCESS_DENIED; SHARING_VIOLATION from some
// servers), and another writer into the same folder holds one for a moment: its own look at the
// name before it replaces it, or the time between its rename and its close. Such a refusal is
// tried again at once, then every millisecond, for up to 2 s: the other handle is closed within
// a few of the system's calls, and a longer pause would only leave the name free and unused
// while several writers take turns at it. Call it only where the entry is a plain file that is
// not read-only: a folder or a read-only file refuses for good, and waiting would only delay
// that. AfterRefusal, when set, runs after each refused try (a test closes its handle there).
NTSTATUS ReplaceInFolder(HANDLE file, HANDLE folder, const std::wstring& name,
                         const std::function<void()>& afterRefusal = nullptr);

// The Win32 error code for a native status, for CallFailed.
DWORD DosErrorOf(NTSTATUS status);

}  // namespace winlib
