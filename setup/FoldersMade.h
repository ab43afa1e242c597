#pragma once
// The folders that one installation run made itself, so that a pass which did not write
// everything can take back exactly those and leave the install folder as the next run
// expects to find it: without the folder whose presence would make it skip the pass; and so
// that an install folder that cannot be made leaves no folder above it behind.

#include <string>
#include <vector>

#include "winlib/Deletion.h"

class TFoldersMade {
 public:
  // Makes Folder, one level. Only a folder that this call created is recorded, together with
  // its identity on disk; one that existed already, or could not be made, is not, and the
  // result is not otherwise reported.
  void Make(const std::string& folder);

  // Makes Folder with every missing folder above it, the top one first, each recorded as
  // Make records it. True when Folder exists afterwards; when not, the folders this call
  // made are removed again (RemoveAll), so a folder that cannot be made leaves no parents
  // made on the way.
  bool MakeWithParents(const std::string& folder);

  // Removes every recorded folder, the last made first, with everything in it: a folder that
  // did not exist before this run holds nothing but what the run put there. Nothing is
  // removed through a link (winlib/Deletion.h), and a recorded folder goes only while it is
  // the very folder made: one swapped meanwhile for a link or for another folder moved into
  // its place is left alone with all it holds. What cannot be removed stays; nothing is
  // reported.
  void RemoveAll();

 private:
  // Records Folder, just made by this object, with its identity.
  void Note(const std::string& folder);

  struct Made {
    std::wstring path;
    winlib::FileIdentity identity;  // of the folder as made
  };
  std::vector<Made> made_;
};
