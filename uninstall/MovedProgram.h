#pragma once
// The running uninstaller, moved out of the install folder for an unattended removal and back.
// An unattended run waits for its relay copy, which removes the install folder; the running
// program's file cannot be deleted, but it can be renamed, so the run moves it into its relay
// folder first. It goes back only when something of the install folder stayed, so that the
// uninstall entry can run it again. Both moves go through handles: the file's own, the relay
// folder's hold, and the install folder opened again and compared with the folder the program
// came from. A link or another folder put in the install folder's place meanwhile receives
// nothing.

#include <windows.h>

#include <string>

#include "winlib/FileIdentity.h"
#include "winlib/Owner.h"

class MovedProgram {
 public:
  // Moves the file Own (a full path) into the folder held open as Relay, under Name. Moved()
  // tells whether it went, Problem() why not: "CreateFileW(<own>): <text>",
  // "NtSetInformationFile(<own>): <text>", or what opening its folder raised.
  MovedProgram(const std::string& own, HANDLE relay, const std::wstring& name);
  MovedProgram(const MovedProgram&) = delete;
  MovedProgram& operator=(const MovedProgram&) = delete;

  bool Moved() const { return moved_; }
  const std::string& Problem() const { return problem_; }

  // Puts the file back under its name into the folder it came from, when that folder is still
  // there and is the same folder on disk. Empty when it went back or when the folder is gone
  // (the file then stays in the relay folder, which a later relay run clears); otherwise why
  // it stays where it is.
  std::string PutBack();

 private:
  std::string own_;
  std::string folder_;  // Own's folder, with its trailing "\"
  winlib::FileIdentity folderId_;
  winlib::FileHandle file_;  // Own's file, open for renaming while it is away
  bool moved_ = false;
  std::string problem_;
};
