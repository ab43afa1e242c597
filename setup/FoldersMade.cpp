#include "setup/FoldersMade.h"

#include <windows.h>

#include <optional>

#include "winlib/Path.h"
#include "winlib/Wide.h"

void TFoldersMade::Make(const std::string& folder) {
  if (::CreateDirectoryW(winlib::ToWide(folder).c_str(), nullptr)) Note(folder);
}

bool TFoldersMade::MakeWithParents(const std::string& folder) {
  std::vector<std::string> made;
  bool whole = winlib::ForceDirectories(folder, &made);
  for (const std::string& at : made) Note(at);
  if (whole) return true;
  RemoveAll();
  return false;
}

void TFoldersMade::Note(const std::string& folder) {
  std::wstring path = winlib::ToWide(folder);
  std::optional<winlib::FileIdentity> identity = winlib::IdentityOf(path, false);
  if (identity) made_.push_back({path, *identity});
}

void TFoldersMade::RemoveAll() {
  for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder) {
    winlib::DeleteTree(folder->path, nullptr, &folder->identity);
  }
  made_.clear();
}
