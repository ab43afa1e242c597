#include "uninstall/DeleteFolder.h"

#include <windows.h>
#include <shellapi.h>

#include <optional>

#include "uninstall/Guards.h"
#include "uninstall/ProtectedFolders.h"

void DeleteFolder(const std::string& Path) {
  std::optional<std::string> folder = FolderToDelete(Path, ProtectedFolders());
  if (!folder) return;
  // pFrom is a list of names, each ended by a zero, the list by an empty name. The folder
  // deleted is the one the guard resolved, so what was checked is what goes.
  std::string from = *folder;
  from.push_back('\0');
  from.push_back('\0');
  SHFILEOPSTRUCTA operation{};
  operation.hwnd = nullptr;
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.pTo = nullptr;
  // Without FOF_ALLOWUNDO nothing goes to the recycle bin; without FOF_SILENT and
  // FOF_NOERRORUI the shell still shows its progress and its errors.
  operation.fFlags = FOF_NOCONFIRMATION;
  ::SHFileOperationA(&operation);
}
