#pragma once
// What the install procedure judges the shell step and the install folder by, read once for
// the run it serves (the window's services serve one OK, the quiet ones the whole run): the
// Programs value, then the folders Windows and its users keep. The value is read first because
// asking the shell for those folders rewrites Shell Folders from User Shell Folders (Wine does,
// as Windows' shell may): the group that was judged is the group that is made. The folders are
// collected once (it takes Wine seconds), so that the program group, the install folder and
// the shell step after pass 1 are judged by the same set.

#include <optional>
#include <string>

#include "guards/Guards.h"

class TOkJudgement {
 public:
  // ShellEntriesRefusal (ShellEntries.h) for AppName, with the Programs value read now.
  std::string ShellEntriesRefusal(const std::string& appName);
  // Collected at the first call.
  const guards::ProtectedSet& KeptFolders();
  // InstallShellEntries (ShellEntries.h) with the Programs value read by ShellEntriesRefusal.
  bool InstallShellEntries();
  // That value, empty before ShellEntriesRefusal.
  const std::wstring& ProgramsFolder() const { return programs_; }

 private:
  std::wstring programs_;  // widened where it is read
  std::optional<guards::ProtectedSet> kept_;
};
