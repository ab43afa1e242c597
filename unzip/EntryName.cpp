#include "unzip/EntryName.h"

#include <array>
#include <cstdint>

#include "pathtext/PathText.h"
#include "pathtext/WindowsName.h"

namespace unzip {
namespace {

using pathtext::NameFault;

// Code points of CP437's upper half (0x80..0xFF).
constexpr std::array<char32_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

using pathtext::IsSeparator;

// UTF-16 characters of valid UTF-8: one per character, two for one beyond U+FFFF.
size_t Utf16Length(std::string_view utf8) {
  size_t units = 0;
  for (char ch : utf8) {
    auto c = static_cast<unsigned char>(ch);
    if ((c & 0xC0) != 0x80) ++units;
    if (c >= 0xF0) ++units;
  }
  return units;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t length;
    char32_t value, minimum;
    if ((c & 0xE0) == 0xC0) {
      length = 2, value = c & 0x1F, minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3, value = c & 0x0F, minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4, value = c & 0x07, minimum = 0x10000;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    AppendUtf8(out, c < 0x80 ? c : kCp437High[c - 0x80]);
  }
  return out;
}

std::optional<std::string> DecodeEntryName(std::string_view headerName, bool flaggedUtf8,
                                           const std::optional<std::string>& unicodePath) {
  if (flaggedUtf8) {
    if (!IsValidUtf8(headerName)) return std::nullopt;
    return std::string(headerName);
  }
  if (unicodePath && IsValidUtf8(*unicodePath)) return *unicodePath;
  return Cp437ToUtf8(headerName);
}

const char* Describe(NameFault fault) {
  switch (fault) {
    case NameFault::None: return "safe name";
    case NameFault::Empty: return "empty name";
    case NameFault::Absolute: return "absolute path";
    case NameFault::DriveLetter: return "drive letter in name";
    case NameFault::DotDot: return "'..' in path";
    case NameFault::EmptyPart: return "empty part in path";
    case NameFault::ControlCharacter: return "control character in name";
    case NameFault::Colon: return "':' in name";
    case NameFault::ReservedCharacter: return "character Windows cannot store in a name";
    case NameFault::ReservedDevice: return "reserved device name";
    case NameFault::TrailingDotOrBlank: return "name part ends with a dot or blank";
    case NameFault::TooLong: return "name longer than a Windows path can be";
  }
  return "unsafe name";
}

NameFault CheckEntryName(std::string_view name, EntryPath* path) {
  if (name.empty()) return NameFault::Empty;
  if (IsSeparator(name.front())) return NameFault::Absolute;
  if (pathtext::HasDrive(name) && pathtext::IsAsciiLetter(name[0])) {
    return NameFault::DriveLetter;
  }
  EntryPath result;
  result.directory = IsSeparator(name.back());
  if (result.directory) name.remove_suffix(1);
  if (Utf16Length(name) > kLongestWindowsPath) return NameFault::TooLong;
  size_t start = 0;
  while (true) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    std::string_view part = name.substr(start, end - start);
    if (NameFault fault = pathtext::CheckNamePart(part); fault != NameFault::None) return fault;
    result.parts.emplace_back(part);
    if (end == name.size()) break;
    start = end + 1;
  }
  *path = std::move(result);
  return NameFault::None;
}

}  // namespace unzip
