#pragma once
// A link to a folder (or to a file), for tests of code that must never follow one. Wine 8 makes no Windows
// links (CreateSymbolicLinkA reports success and makes nothing; FSCTL_SET_REPARSE_POINT is not
// supported), but it shows a Unix symbolic link as a folder with FILE_ATTRIBUTE_REPARSE_POINT,
// which is how a link on a user's disk looks to a program. So the link is made and removed by
// the system's own ln and rm, started through Wine's \\?\unix\ names. Both the link and what
// it leads to must lie inside the Wine prefix: the test runner refuses a prefix that links out.
// A link to a file Wine shows as a plain file, with no sign of the link.

#include <string>

namespace testenv {

class FolderLink {
 public:
  // Makes Link leading to the folder or file Target; fails the test when the link does not
  // appear.
  FolderLink(std::string link, const std::string& target);
  // Removes the link itself, never anything it leads to. (Wine's RemoveDirectoryA on such a
  // link removes the folder it leads to when that is empty, and leaves the link.)
  ~FolderLink();
  FolderLink(const FolderLink&) = delete;
  FolderLink& operator=(const FolderLink&) = delete;
  const std::string& Path() const { return link_; }

 private:
  std::string link_;
};

}  // namespace testenv
