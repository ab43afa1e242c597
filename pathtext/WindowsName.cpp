#include "pathtext/WindowsName.h"

#include <string>
#include <type_traits>

#include "pathtext/PathText.h"

namespace pathtext {
namespace {

// Text equal to Ascii once A-Z are folded, unit by unit: the device names are ASCII.
template <typename Char>
bool IsAsciiName(std::basic_string_view<Char> text, std::string_view ascii) {
  if (text.size() != ascii.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (AsciiUpper(text[i]) != static_cast<Char>(ascii[i])) return false;
  }
  return true;
}

// The superscript digits ¹, ² and ³ (U+00B9, U+00B2, U+00B3) at Rest's start, the whole of
// Rest: in narrow text as UTF-8, in wide text as one unit.
template <typename Char>
bool IsSuperscriptDigit(std::basic_string_view<Char> rest) {
  auto isDigit = [](unsigned last) { return last == 0xB9 || last == 0xB2 || last == 0xB3; };
  if constexpr (sizeof(Char) == 1) {
    return rest.size() == 2 && static_cast<unsigned char>(rest[0]) == 0xC2 &&
           isDigit(static_cast<unsigned char>(rest[1]));
  } else {
    return rest.size() == 1 && isDigit(static_cast<unsigned>(rest[0]));
  }
}

// Windows opens the device, not a file, for these names whatever extension follows them
// and whatever blanks stand before the extension.
template <typename Char>
bool IsReservedDeviceName(std::basic_string_view<Char> part) {
  std::basic_string_view<Char> stem = part.substr(0, part.find(Char('.')));
  while (!stem.empty() && stem.back() == Char(' ')) stem.remove_suffix(1);
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (IsAsciiName(stem, device)) return true;
  }
  if (stem.size() < 4) return false;
  std::basic_string_view<Char> head = stem.substr(0, 3);
  if (!IsAsciiName(head, "COM") && !IsAsciiName(head, "LPT")) return false;
  if (stem.size() == 4 && stem[3] >= Char('0') && stem[3] <= Char('9')) return true;
  // COM¹, COM², COM³ and the LPT forms are devices too.
  return IsSuperscriptDigit(stem.substr(3));
}

template <typename Char>
NameFault CheckNamePartOf(std::basic_string_view<Char> part) {
  if (part.empty()) return NameFault::EmptyPart;
  if (part.size() == 2 && part[0] == Char('.') && part[1] == Char('.')) return NameFault::DotDot;
  for (Char ch : part) {
    // Only the units below 0x80 are looked at; a wide unit is never sign-extended.
    auto c = static_cast<std::make_unsigned_t<Char>>(ch);
    if (c < 0x20 || c == 0x7F) return NameFault::ControlCharacter;
    if (c == ':') return NameFault::Colon;
    if (c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*') {
      return NameFault::ReservedCharacter;
    }
  }
  if (part.back() == Char('.') || part.back() == Char(' ')) return NameFault::TrailingDotOrBlank;
  if (IsReservedDeviceName(part)) return NameFault::ReservedDevice;
  return NameFault::None;
}

}  // namespace

NameFault CheckNamePart(std::string_view part) { return CheckNamePartOf(part); }

NameFault CheckNamePart(std::wstring_view part) { return CheckNamePartOf(part); }

}  // namespace pathtext
