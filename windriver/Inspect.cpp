#include "windriver/Inspect.h"

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>
#include <wrl/client.h>

#include "winlib/Owner.h"
#include "winlib/Path.h"
#include "winlib/Wide.h"

using Microsoft::WRL::ComPtr;

namespace driver {

ComScope::ComScope() { ::CoInitialize(nullptr); }
ComScope::~ComScope() { ::CoUninitialize(); }

bool FileExists(const std::string& path) { return winlib::IsFile(path); }

bool FolderExists(const std::string& path) { return winlib::DirectoryExists(path); }

std::optional<ShortcutFields> ReadShortcut(const std::string& path) {
  if (!FileExists(path)) return std::nullopt;
  ComPtr<IShellLinkA> link;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(link.GetAddressOf())))) {
    return std::nullopt;
  }
  ComPtr<IPersistFile> file;
  if (FAILED(link.As(&file)) || FAILED(file->Load(winlib::ToWide(path).c_str(), STGM_READ))) {
    return std::nullopt;
  }
  char buffer[MAX_PATH * 2] = {};
  ShortcutFields fields;
  link->GetPath(buffer, sizeof buffer, nullptr, SLGP_RAWPATH);
  fields.target = buffer;
  buffer[0] = '\0';
  link->GetWorkingDirectory(buffer, sizeof buffer);
  fields.workingFolder = buffer;
  buffer[0] = '\0';
  link->GetArguments(buffer, sizeof buffer);
  fields.arguments = buffer;
  return fields;
}

std::set<std::string> FolderContents(const std::string& folder) {
  std::set<std::string> names;
  WIN32_FIND_DATAA found;
  winlib::FindHandle find(::FindFirstFileA((folder + "\\*").c_str(), &found));
  if (!find) return names;
  do {
    std::string name = found.cFileName;
    if (name != "." && name != "..") names.insert(name);
  } while (::FindNextFileA(find.get(), &found));
  return names;
}

}  // namespace driver
