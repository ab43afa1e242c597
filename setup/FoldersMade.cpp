#include "setup/FoldersMade.h"

#include <windows.h>

#include <optional>

#include "winlib/Path.h"
#include "winlib/Wide.h"

void TFoldersMade::Make(const std::string& folder) {
  std::wstring path = winlib::ToWide(folder);
  if (!::CreateDirectoryW(path.c_str(), nullptr)) return;
  std::optional<winlib::FileIdentity> identity = winlib::IdentityOf(path, false);
  if (identity) made_.push_back({path, *identity});
}

bool TFoldersMade::MakeWithParents(const std::string& folder) {
  std::vector<std::string> missing;
  for (std::string at = winlib::ExcludeTrailingBackslash(folder);
       !at.empty() && !winlib::DirectoryExists(at);) {
    missing.push_back(at);
    std::string parent = winlib::ParentFolder(at);
    if (parent == at) break;
    at = parent;
  }
  for (auto at = missing.rbegin(); at != missing.rend(); ++at) Make(*at);
  if (winlib::DirectoryExists(folder)) return true;
  RemoveAll();
  return false;
}

void TFoldersMade::RemoveAll() {
  for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder) {
    winlib::DeleteTree(folder->path, nullptr, &folder->identity);
  }
  made_.clear();
}
