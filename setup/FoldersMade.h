#pragma once
// The folders that one installation run made itself, so that a pass which did not write
// everything can take back exactly those and leave the install folder as the next run
// expects to find it: without the folder whose presence would make it skip the pass.

#include <string>
#include <vector>

class TFoldersMade {
 public:
  // Makes Folder, one level, with CreateDirectoryA. Only a folder that this call created is
  // recorded; one that existed already, or could not be made, is not, and the result is not
  // otherwise reported.
  void Make(const std::string& folder);

  // Removes every recorded folder, the last made first, with everything in it: a folder that
  // did not exist before this run holds nothing but what the run put there. A link (junction
  // or symbolic link) met inside is removed as a link and never followed, so nothing outside
  // the recorded folders is touched. What cannot be removed stays; nothing is reported.
  void RemoveAll();

 private:
  std::vector<std::string> made_;
};
