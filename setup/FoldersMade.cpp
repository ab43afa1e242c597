#include "setup/FoldersMade.h"

#include <windows.h>

#include "winlib/Owner.h"

namespace {

void RemoveEntry(const std::string& path, DWORD attributes);

// Empties Folder and removes it.
void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA data;
  {
    winlib::FindHandle find(::FindFirstFileA((folder + "\\*").c_str(), &data));
    if (find) {
      do {
        std::string name = data.cFileName;
        if (name != "." && name != "..") RemoveEntry(folder + "\\" + name, data.dwFileAttributes);
      } while (::FindNextFileA(find.get(), &data));
    }
  }
  ::RemoveDirectoryA(folder.c_str());
}

void RemoveEntry(const std::string& path, DWORD attributes) {
  // A read-only mark from the archive would make the deletion fail.
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    ::SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    // Removing a folder link by name removes the link, not the folder it leads to (Wine
    // reports a Unix symbolic link to a folder this way too).
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      ::RemoveDirectoryA(path.c_str());
    } else {
      ::DeleteFileA(path.c_str());
    }
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    RemoveTree(path);
  } else {
    ::DeleteFileA(path.c_str());
  }
}

}  // namespace

void TFoldersMade::Make(const std::string& folder) {
  if (::CreateDirectoryA(folder.c_str(), nullptr)) made_.push_back(folder);
}

void TFoldersMade::RemoveAll() {
  for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder) {
    // Only a folder still there as a folder of its own: had it been swapped for a link, the
    // link goes and what it leads to stays.
    DWORD attributes = ::GetFileAttributesA(folder->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) continue;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      RemoveEntry(*folder, attributes);
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      RemoveTree(*folder);
    }
  }
  made_.clear();
}
