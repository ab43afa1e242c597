#include "pathtext/WindowsName.h"

#include <string>

#include "pathtext/PathText.h"

namespace pathtext {
namespace {

// Windows opens the device, not a file, for these names whatever extension follows them
// and whatever blanks stand before the extension.
bool IsReservedDeviceName(std::string_view part) {
  std::string_view stem = part.substr(0, part.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  std::string upper;
  for (char c : stem) upper += AsciiUpper(c);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CONIN$" ||
      upper == "CONOUT$") {
    return true;
  }
  if (upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
      upper[3] >= '0' && upper[3] <= '9') {
    return true;
  }
  // COM¹, COM², COM³ and the LPT forms are devices too.
  if (upper.size() == 5 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
      static_cast<unsigned char>(upper[3]) == 0xC2) {
    auto last = static_cast<unsigned char>(upper[4]);
    return last == 0xB9 || last == 0xB2 || last == 0xB3;
  }
  return false;
}

}  // namespace

NameFault CheckNamePart(std::string_view part) {
  if (part.empty()) return NameFault::EmptyPart;
  if (part == "..") return NameFault::DotDot;
  for (char ch : part) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return NameFault::ControlCharacter;
    if (c == ':') return NameFault::Colon;
    if (c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*') {
      return NameFault::ReservedCharacter;
    }
  }
  if (part.back() == '.' || part.back() == ' ') return NameFault::TrailingDotOrBlank;
  if (IsReservedDeviceName(part)) return NameFault::ReservedDevice;
  return NameFault::None;
}

}  // namespace pathtext
