#include "unzip/Entry.h"

#include "pathtext/PathText.h"
#include "unzip/Format.h"

namespace unzip {

using namespace format;

namespace {
bool EndsWithSeparator(std::string_view name) {
  return !name.empty() && pathtext::IsSeparator(name.back());
}
uint32_t UnixMode(const Entry& e) {
  return (e.versionMadeBy >> 8) == kHostUnix ? (e.externalAttributes >> 16) : 0;
}
}  // namespace

// A folder is named with a trailing separator. Some writers mark one only by its attributes,
// so those count too when the entry holds no data.
bool Entry::IsDirectory() const {
  if (EndsWithSeparator(rawName)) return true;
  if (size != 0) return false;
  if ((UnixMode(*this) & kUnixTypeMask) == kUnixTypeDirectory) return true;
  return (versionMadeBy >> 8) != kHostUnix && (externalAttributes & kDosAttributeDirectory) != 0;
}

bool Entry::IsSymbolicLink() const { return (UnixMode(*this) & kUnixTypeMask) == kUnixTypeLink; }

}  // namespace unzip
