#include "winlib/ui/Folders.h"

#include <windows.h>

#include <algorithm>

#include "pathtext/PathText.h"
#include "winlib/Owner.h"

namespace winlib::ui {

std::string ResolveFolder(const std::string& base, const std::string& typed) {
  std::string joined = typed;
  bool absolute = (typed.size() >= 2 && typed[1] == ':') || (!typed.empty() && typed[0] == '\\');
  if (!absolute) joined = pathtext::WithoutTrailingSeparators(base) + "\\" + typed;
  return pathtext::WithoutTrailingSeparators(FullPathName(joined).value_or(joined));
}

std::vector<std::string> SubFolders(const std::string& path) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  FindHandle find(
      ::FindFirstFileA((pathtext::WithoutTrailingSeparators(path) + "\\*").c_str(), &data));
  if (!find) return names;
  do {
    std::string name = data.cFileName;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != "..") {
      names.push_back(name);
    }
  } while (::FindNextFileA(find.get(), &data));
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return ::lstrcmpiA(a.c_str(), b.c_str()) < 0;
  });
  return names;
}

}  // namespace winlib::ui
