#include "unzip/Entry.h"

#include "pathtext/PathText.h"
#include "unzip/Format.h"

namespace unzip {

using namespace format;

// Some writers mark a folder only by its attributes, so those count when the entry holds no
// data.
EntryAttributes ReadEntryAttributes(uint16_t versionMadeBy, uint32_t externalAttributes,
                                    uint64_t size) {
  bool fromUnix = (versionMadeBy >> 8) == kHostUnix;
  uint32_t type = fromUnix ? (externalAttributes >> 16) & kUnixTypeMask : 0;
  EntryAttributes attributes;
  attributes.link = type == kUnixTypeLink;
  if (size == 0) {
    attributes.folder =
        fromUnix ? type == kUnixTypeDirectory : (externalAttributes & kDosAttributeDirectory) != 0;
  }
  return attributes;
}

// A folder is named with a trailing separator, or marked by its attributes.
bool Entry::IsDirectory() const {
  return (!rawName.empty() && pathtext::IsSeparator(rawName.back())) || attributes.folder;
}

}  // namespace unzip
