#include "kit/MainArchive.h"

#include "kit/KitFiles.h"
#include "pathtext/PathText.h"

namespace kit {

bool IsTopUninstaller(std::string_view entryName) {
  // Uninstall.Exe in any ASCII letter case is one name with no separator in it, no trailing
  // dot or blank and no device, which the engine writes as a file directly in the target
  // folder: the text alone decides.
  return pathtext::SameIgnoringAsciiCase(entryName, kUninstallExe);
}

}  // namespace kit
