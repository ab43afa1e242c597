#include "kit/MainArchive.h"

#include "kit/KitFiles.h"
#include "pathtext/PathText.h"
#include "unzip/EntryName.h"

namespace kit {

bool IsTopUninstaller(std::string_view entryName) {
  unzip::EntryPath path;
  if (unzip::CheckEntryName(entryName, &path) != unzip::NameFault::None || path.directory) return false;
  return path.parts.size() == 1 && pathtext::SameIgnoringAsciiCase(path.parts.front(), kUninstallExe);
}

}  // namespace kit
