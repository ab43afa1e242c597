#pragma once
// A folder that a data pass tests, makes or fills, judged by what it is on disk: it must be
// the install folder or a real folder directly inside it. The text of its name cannot tell
// (a link in its place leads anywhere), so the folder is opened as itself and its place is
// read from the system. The folder stays open for the life of the object, without sharing
// deletion, so that the folder judged cannot be renamed away and replaced by a link while the
// pass writes into it.

#include <string>

#include "winlib/Owner.h"

class TDataFolder {
 public:
  // Judges InstallDir + Name. InstallDir is an existing folder ending with "\"; Name is one
  // name without separators, empty text for the install folder itself.
  TDataFolder(const std::string& installDir, const std::string& name);

  // The folder as the user is shown it: InstallDir + Name.
  const std::string& Path() const { return path_; }
  // Empty when the folder is inside the install folder; else why not, as the end of a
  // sentence about the folder ("is a link to another place").
  const std::string& Refusal() const { return refusal_; }

 private:
  std::string path_;
  winlib::FileHandle folder_;
  std::string refusal_;
};
