#pragma once
// A byte-range lock on one file of a folder, which tells every machine that shares the folder
// what is under way in it: each installation holds it shared, a removal exclusively. Share
// modes would not do: Wine keeps them within one prefix's wineserver, and each workstation has
// its own system. A byte-range lock Wine takes as a POSIX lock on the host file, which every
// prefix and machine mapping the folder sees (the archive engine's temporary files rely on the
// same). The lock belongs to the handle, so it goes with the process that holds it, however
// that process ends; the file itself stays, an empty file that holds nothing, and whoever opens
// it next finds no owner.

#include <string>
#include <utility>

#include "winlib/Owner.h"

namespace winlib {

class FolderLock {
 public:
  enum class Kind { Shared, Exclusive };
  enum class State {
    Held,      // this object holds the lock
    Busy,      // another holder's lock stands in the way (or a removal has the file going)
    NoFolder,  // the folder does not exist: there is nothing in it to guard
    Failed,    // the file could not be opened as itself or locked; Problem() says why
  };

  // Takes a lock of Kind on the file Name of the folder Folder (a full path), making the file
  // when it is absent. The file is opened and made relative to the folder's handle, never by a
  // path, and an existing name is used only when the system reached the entry itself: a link
  // of that name (which Wine opens at what it leads to, and a dangling one it would make), a
  // folder or anything else is refused, and nothing is written through it. Never waits.
  static FolderLock Take(const std::wstring& folder, const std::wstring& name, Kind kind);

  FolderLock(FolderLock&&) noexcept = default;
  FolderLock& operator=(FolderLock&&) noexcept = default;

  State state() const { return state_; }
  // For Failed: the call, its argument and the system's text, or why the entry is not the lock
  // file itself, in the programs' ANSI text. Empty otherwise.
  const std::string& Problem() const { return problem_; }

  // Gives the lock up by closing the file; the file stays. State keeps saying how Take went.
  void Release() { file_.reset(); }

 private:
  FolderLock(State state, std::string problem) : state_(state), problem_(std::move(problem)) {}

  FileHandle file_;
  State state_;
  std::string problem_;
};

}  // namespace winlib
