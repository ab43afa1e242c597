#pragma once
// What Windows stores as one name in a folder, judged on the text alone: the archive engine
// judges each part of an entry name by it, and the kit's name rules each configured name, so
// that an entry and a configured folder or file are refused alike. Portable and below both.

#include <string_view>

namespace pathtext {

// Why a name, or a path made of names below a folder, is not one Windows stores as given.
// CheckNamePart gives the faults of one name; the engine's check of a whole entry name adds
// those of the path (Empty, Absolute, DriveLetter, TooLong).
enum class NameFault {
  None,
  Empty,
  Absolute,            // starts with / or \ (also \\server and //server)
  DriveLetter,         // C:\x, C:x
  DotDot,              // a part that is ".."
  EmptyPart,           // a//b
  ControlCharacter,    // bytes below 0x20 and DEL
  Colon,               // alternate data streams, drive-relative names
  ReservedCharacter,   // < > " | ? *: Windows cannot store them
  ReservedDevice,      // CON, PRN, AUX, NUL, COM0-9, LPT0-9, also with an extension
  TrailingDotOrBlank,  // Windows drops them, so "a." and "a" would be the same file
  TooLong              // more UTF-16 characters than a Windows path can hold below any folder
};

// Checks one part of a path (no separators in it) against what Windows stores as a name:
// empty, "..", control characters, ":", < > " | ? *, a trailing dot or blank, a device name.
// Narrow text is UTF-8 or a code page's: only bytes below 0x80 are looked at, but for the
// superscript digits of COM¹ and LPT¹ in UTF-8. Wide text is judged by the same rule, unit by
// unit, the superscript digits being one unit there.
NameFault CheckNamePart(std::string_view part);
NameFault CheckNamePart(std::wstring_view part);

}  // namespace pathtext
