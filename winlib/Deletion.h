#pragma once
// The one way the programs delete a file or a folder. A path may lead through a link to what
// it points at, and under Wine deleting a link by its path deletes its target (and a link to a
// file is listed as a plain file). So nothing here deletes by path: each entry is opened as
// itself, checked to be the entry that the folder being emptied lists under that name, and
// deleted through that handle (HandleDeletion.h), read-only mark first. Folders go bottom-up;
// a link to a folder is never entered. What stays is reported, never raised.

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "winlib/DeletionProgress.h"
#include "winlib/FileIdentity.h"
#include "winlib/HandleDeletion.h"
#include "winlib/Owner.h"

namespace winlib {

// What a deletion left.
struct DeletionReport {
  std::size_t removed = 0;    // entries deleted
  std::size_t remaining = 0;  // entries that stayed; a folder that stays only because
                              // something in it stays is not counted
  std::wstring firstRemaining;  // the first of them, as a full path
  std::string firstReason;      // the system's text for it; empty for one left by a cancel
  bool cancelled = false;       // the progress asked to stop; what was not reached is counted
  bool complete() const { return remaining == 0; }
};

class DeletionWalk;

// A folder opened and checked once, whose entries are then judged against it: an entry is
// deleted only when the system reaches it in this folder (by the folder's identity, not its
// path), so renaming the folder or putting a link in its place meanwhile redirects nothing.
class CheckedFolder {
 public:
  // Opens Path (a full path, no trailing "\") and checks that it is the real folder that its
  // parent lists under its name, not a link nor what a link leads to; with Expected, also that
  // it is that very folder. Nothing when any of this fails; Report then says why.
  static std::optional<CheckedFolder> Open(const std::wstring& path, DeletionReport& report,
                                           const FileIdentity* expected = nullptr);

  // Deletes the entry Name of this folder when it is a file, or a link that the system opens
  // as itself; a folder is left alone.
  void RemoveFile(const std::wstring& name, DeletionReport& report);
  // Deletes everything in this folder and then the folder itself. Progress, when given, is
  // told of each entry before it goes and asked between entries whether to stop.
  void RemoveAll(DeletionReport& report, DeletionProgress* progress = nullptr);

  const std::wstring& Path() const { return path_; }

 private:
  friend class DeletionWalk;
  CheckedFolder(std::wstring path, FileHandle listing, FileIdentity identity)
      : path_(std::move(path)), listing_(std::move(listing)), identity_(identity) {}

  std::wstring path_;
  FileHandle listing_;  // open for listing, sharing deletion so that its entries can go
  FileIdentity identity_;
};

// Deletes Path (a full path, no trailing "\") with everything in it when it is a folder, or
// the file or link itself. A path that does not exist is nothing to do.
DeletionReport DeleteTree(const std::wstring& path, DeletionProgress* progress = nullptr,
                          const FileIdentity* expected = nullptr);

// Deletes the file Path (a full path); a folder stays, and is reported.
DeletionReport DeleteOneFile(const std::wstring& path);

}  // namespace winlib
