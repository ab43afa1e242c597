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

// Makes the folder, or the empty file, Path with its name spelled exactly as given, beside an
// entry of its folder whose name differs from it only in letter case. The host's folders are
// case-sensitive, so both can be there, but Wine's own calls would find the entry that is there
// and make nothing; so it is made by the system's mkdir or touch, through the Unix path of the
// folder that holds it. Wine's calls then reach each of the two by its exact spelling. Fails the
// test when it does not appear. The folder that holds it must be spelled as on disk.
void MakeCaseTwin(const std::string& path, bool folder);

// A drive letter of the test's own over a folder inside the Wine prefix, for tests of what
// happens at the root of a drive that holds nothing Windows keeps (a data drive). Wine 8's
// DefineDosDeviceA records the letter but opens nothing through it; Wine finds a drive by
// the link of its letter in the prefix's dosdevices folder, so the drive is that link, made
// and removed like a FolderLink. The Wine runner leaves such a drive in place while other
// programs start.
class DriveLink {
 public:
  // Gives Folder the first free letter from P: on; fails the test when none appears.
  explicit DriveLink(const std::string& folder);
  // Removes the letter, never anything in the folder.
  ~DriveLink();
  DriveLink(const DriveLink&) = delete;
  DriveLink& operator=(const DriveLink&) = delete;
  // The drive as "P:", without a separator; empty when no letter was made.
  const std::string& Drive() const { return drive_; }

 private:
  std::string drive_;
  std::string unixLink_;
};

}  // namespace testenv
