// A stand-in for a running Setup or a removal on another workstation: takes the install lock of
// a folder as they do (winlib/FolderLock.h) and holds it until it is killed or STOP appears:
//   install_lock_holder FOLDER shared|exclusive REPORT [STOP]
// Once the lock is taken or refused, REPORT holds one line: held, busy, nofolder, or failed
// and the problem. It is written beside REPORT and renamed into place, so that a reader sees
// all of it or nothing. Ending at STOP, it lets go of nothing itself: its lock goes with it.
#include <windows.h>

#include <cstring>
#include <fstream>
#include <string>

#include "kit/KitFiles.h"
#include "winlib/FolderLock.h"
#include "winlib/Wide.h"

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  using winlib::FolderLock;
  FolderLock::Kind kind =
      std::strcmp(argv[2], "exclusive") == 0 ? FolderLock::Kind::Exclusive : FolderLock::Kind::Shared;
  FolderLock lock = FolderLock::Take(winlib::ToWide(argv[1]), winlib::ToWide(kit::kInstallLock), kind);
  std::string got;
  switch (lock.state()) {
    case FolderLock::State::Held: got = "held"; break;
    case FolderLock::State::Busy: got = "busy"; break;
    case FolderLock::State::NoFolder: got = "nofolder"; break;
    case FolderLock::State::Failed: got = "failed: " + lock.Problem(); break;
  }
  std::string report = argv[3];
  std::string written = report + ".new";
  std::ofstream(written, std::ios::binary) << got;
  ::MoveFileExA(written.c_str(), report.c_str(), MOVEFILE_REPLACE_EXISTING);
  if (lock.state() != FolderLock::State::Held) return 1;
  if (argc < 5) {
    ::Sleep(INFINITE);
  }
  while (::GetFileAttributesA(argv[4]) == INVALID_FILE_ATTRIBUTES) ::Sleep(20);
  ::ExitProcess(0);
}
