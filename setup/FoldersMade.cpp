#include "setup/FoldersMade.h"

#include <windows.h>

#include <optional>

#include "winlib/Wide.h"

void TFoldersMade::Make(const std::string& folder) {
  std::wstring path = winlib::ToWide(folder);
  if (!::CreateDirectoryW(path.c_str(), nullptr)) return;
  std::optional<winlib::FileIdentity> identity = winlib::IdentityOf(path, false);
  if (identity) made_.push_back({path, *identity});
}

void TFoldersMade::RemoveAll() {
  for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder) {
    winlib::DeleteTree(folder->path, nullptr, &folder->identity);
  }
  made_.clear();
}
