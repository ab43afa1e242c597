#pragma once
// The folders that one installation run made itself, so that a pass which did not write
// everything can take back exactly those and leave the install folder as the next run
// expects to find it: without the folder whose presence would make it skip the pass.

#include <string>
#include <vector>

class TFoldersMade {
 public:
  // Makes Folder, one level, with CreateDirectoryA. Only a folder that this call created is
  // recorded, together with the path the system reaches it by; one that existed already, or
  // could not be made, is not, and the result is not otherwise reported.
  void Make(const std::string& folder);

  // Removes every recorded folder, the last made first, with everything in it: a folder that
  // did not exist before this run holds nothing but what the run put there. Nothing is
  // removed through a link: an entry that leads anywhere but where its folder holds it (a
  // junction or symbolic link, or a folder swapped for one meanwhile) is left alone, or, where
  // the system can open the link itself, only the link goes. What cannot be removed stays;
  // nothing is reported.
  void RemoveAll();

 private:
  struct Made {
    std::string path;
    std::string reached;  // the final path of the folder as made
  };
  std::vector<Made> made_;
};
